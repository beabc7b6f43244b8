#pragma once

#include <QString>

#include <memory>
#include <vector>

class TManagerOrientationPreset;
class TManagerPagePreset;
class TManagerQualityPreset;
class TManagerUnitsPreset;
class TZelSonTag;

// A catalogue of ready page formats together with the units, resolutions and orientations they name by caption.
// The program keeps one for the page formats of new projects ("Preset.son", "BookPreset.son" while a photo book is
// made) and the print dialog one of its own ("PrintPreset.son"); this class only loads and saves the file it is
// given (finding the user's copy is the resource folders' business).
//
// The catalogue owns its items. An item is made by its class's Create(Manager), which appends it to its list here;
// deleting an item (through the pointer the list holds) takes it out of the list; Clear and the destructor free
// them all. Editors rely on the list order: a new preset starts with the third unit, the third resolution and the
// first orientation.
//
// File: root "ManagerPreset" with the groups "PagePreset" ("Page" items: "Group", "Caption", "Width", "Height",
// "Units", "Quality", "Orientation"), "UnitsPreset" ("Units" items: "Caption", "Value" ordinal), "QualityPreset"
// ("Quality" items: "Caption", "Value" dots per inch) and "OrientationPreset" ("Orientation" items: "Caption",
// "Value" ordinal). The four groups are always written, in this order, even when empty. Reading takes the groups
// in any order, gives groups of other names to LoadSonTagsUnknown and skips items and item children of other
// names; a missing child leaves its field empty (or 0).
class TManagerPreset
{
public:
    template <class T>
    using TList = std::vector<std::unique_ptr<T>>;

    static inline const QString RootName = QStringLiteral("ManagerPreset");

    TManagerPreset();
    TManagerPreset(const TManagerPreset&) = delete;
    TManagerPreset& operator=(const TManagerPreset&) = delete;
    virtual ~TManagerPreset();

    // The file last loaded successfully.
    const QString& Name() const { return FName; }
    const TList<TManagerPagePreset>& Page() const { return FPage; }
    const TList<TManagerUnitsPreset>& Units() const { return FUnits; }
    const TList<TManagerQualityPreset>& Quality() const { return FQuality; }
    const TList<TManagerOrientationPreset>& Orientation() const { return FOrientation; }

    // Frees every item of the four lists.
    void Clear();

    // Empties the catalogue and reads the file (an empty AName means Name()). A file that cannot be read, or whose
    // root is not "ManagerPreset", leaves the catalogue empty and Name() as it was, and AError (optional) says why;
    // the answer is true all the same, false is kept for a tag tree that could not even be made. A number that
    // does not parse raises EGR32_ZelException naming the file, with the catalogue emptied and Name() kept.
    bool LoadSon(const QString& AName = QString(), QString* AError = nullptr);
    // Writes the catalogue (an empty AName means Name()); false when the file cannot be written.
    bool SaveSon(const QString& AName = QString()) const;

    // Whether a size typed by the user matches a preset's size, all given as the texts of the dialogs: widths,
    // heights, units captions and resolution captions. Captions are looked up among the catalogue's units and
    // resolutions without regard to case (the last match wins); one that is not found counts as pixels or as
    // 72 dpi. Both sizes are converted to whole pixels and compared, true at the first attempt in which widths
    // and heights both agree: (1) each at its own resolution, (2) both at the preset's, (3) both at the current
    // one. A width or height that is no finite number never matches.
    bool IsSamePageSize(const QString& APresetWidth, const QString& APresetHeight, const QString& APresetUnits,
                        const QString& APresetQuality, const QString& AWidth, const QString& AHeight,
                        const QString& AUnits, const QString& AQuality) const;

protected:
    // Receives each top-level group of another name while loading.
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    // Receives the root after the four groups were written.
    virtual void SaveSonTagsUnknown(TZelSonTag* ARoot) const;

private:
    friend class TManagerPagePreset;
    friend class TManagerUnitsPreset;
    friend class TManagerQualityPreset;
    friend class TManagerOrientationPreset;

    // Takes AItem out of AList without freeing it (its destructor is running); nothing when it is not there.
    template <class T>
    static void Detach(TList<T>& AList, const T* AItem);
    template <class T>
    static void FreeAll(TList<T>& AList);

    void ReadGroups(TZelSonTag* ARoot);
    void ReadPage(TZelSonTag* AItem);
    void ReadUnits(TZelSonTag* AItem);
    void ReadQuality(TZelSonTag* AItem);
    void ReadOrientation(TZelSonTag* AItem);

    QString FName;
    TList<TManagerPagePreset> FPage;
    TList<TManagerUnitsPreset> FUnits;
    TList<TManagerQualityPreset> FQuality;
    TList<TManagerOrientationPreset> FOrientation;
};

template <class T>
void TManagerPreset::Detach(TList<T>& AList, const T* AItem)
{
    for (auto it = AList.begin(); it != AList.end(); ++it) {
        if (it->get() == AItem) {
            (void)it->release();
            AList.erase(it);
            return;
        }
    }
}

template <class T>
void TManagerPreset::FreeAll(TList<T>& AList)
{
    // Out of the list first, then freed: the item's destructor looks for itself in the list and must not find it.
    while (!AList.empty()) {
        std::unique_ptr<T> item = std::move(AList.back());
        AList.pop_back();
    }
}
