/*
 * Checks a catalogue of four preset kinds (page, units, resolution and orientation) that is saved
 * to and loaded from a tag-tree file. Each item is created into its catalogue and removes itself
 * from it when deleted. A page preset holds its size and the captions of the other kinds as plain
 * text. ReadPageFormat resolves those captions into a page format, and IsSamePageSize compares two
 * such sets of text in pixels. Helpers write tag trees from readable text, list child names and
 * fill a catalogue with every kind, including texts that are hard to store. A subclass exercises
 * the hooks for groups the catalogue does not know.
 */
#include "TManagerPreset.h"

#include "EGR32_ZelException.h"
#include "TGR32_PageFormat.h"
#include "TManagerOrientationPreset.h"
#include "TManagerPagePreset.h"
#include "TManagerQualityPreset.h"
#include "TManagerUnitsPreset.h"
#include "TZelSon.h"
#include "TZelSonText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes a tag tree given as readable text.
void WriteSon(const QString& AFileName, const QString& AText)
{
    TZelSon son;
    QString error;
    // FromText parses the indented text, with values given as Name = Value; on failure the
    // parser's message is reported and no file is written.
    ASSERT_TRUE(TZelSonText::FromText(AText, son, &error)) << error.toStdString();
    ASSERT_TRUE(son.SaveTo(AFileName));
}

QStringList ChildNames(const TZelSonTag* ATag)
{
    QStringList names;
    for (TZelSonTag* tag = ATag->FirstTag(); tag; tag = tag->Next())
        names.append(tag->Name());
    return names;
}

// A small catalogue of every kind, with awkward texts.
void Fill(TManagerPreset& AManager)
{
    // Listed in enumeration order, so the catalogue index matches the ordinal: Inches sits at
    // index 3 and saves as 3.
    const std::pair<const char*, TGR32_PageFormatUnits> units[] = {
        {"Pixels", pfuPx}, {"Millimetres", pfuMm}, {"Centimetres", pfuCm}, {"Inches", pfuInch}};
    for (const auto& [caption, value] : units) {
        TManagerUnitsPreset* u = TManagerUnitsPreset::Create(&AManager);
        u->SetCaption(caption);
        u->SetValue(value);
    }
    for (float dpi : {72.0f, 72.5f, 300.0f}) {
        TManagerQualityPreset* q = TManagerQualityPreset::Create(&AManager);
        // The captions come out as 72 dpi, 72.5 dpi and 300 dpi, which page presets and later
        // tests refer to by exact text.
        q->SetCaption(QStringLiteral("%1 dpi").arg(dpi));
        q->SetValue(dpi);
    }
    const std::pair<const char*, TGR32_PageFormatOrientation> orientations[] = {{"Landscape", pfoLandscape},
                                                                                {"Portrait", pfoPortrait}};
    for (const auto& [caption, value] : orientations) {
        TManagerOrientationPreset* o = TManagerOrientationPreset::Create(&AManager);
        o->SetCaption(caption);
        o->SetValue(value);
    }
    TManagerPagePreset* a4 = TManagerPagePreset::Create(&AManager);
    a4->SetGroup(1);
    a4->SetCaption(QStringLiteral("A4 (210 × 297 mm)"));
    // Sizes are kept as text and copied to a format unchanged, so the Portrait orientation does
    // not swap them here.
    a4->SetWidth(QStringLiteral("297"));
    a4->SetHeight(QStringLiteral("210"));
    a4->SetUnits(QStringLiteral("Millimetres"));
    a4->SetQuality(QStringLiteral("300 dpi"));
    a4->SetOrientation(QStringLiteral("Portrait"));
    // This page stores a negative group, a caption with quotes, a line break and edge spaces, a
    // comma decimal, and a units caption that no preset has; its resolution and orientation are
    // never set.
    TManagerPagePreset* odd = TManagerPagePreset::Create(&AManager);
    odd->SetGroup(-7);
    odd->SetCaption(QStringLiteral(" \"quoted\"\nline "));
    odd->SetWidth(QStringLiteral("8,5"));
    odd->SetHeight(QStringLiteral("11.25"));
    odd->SetUnits(QStringLiteral("Unknown"));
}

// A catalogue that keeps a group of its own through the hooks.
class TManagerWithExtras : public TManagerPreset
{
public:
    // Names of root children the loader hands to the hook.
    QStringList Unknown;

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override { Unknown.append(ATag->Name()); }
    // Adds a fifth root child after the four standard groups.
    void SaveSonTagsUnknown(TZelSonTag* ARoot) const override { ARoot->CreateTag("Favourites", "2"); }
};

class ManagerPresetTest : public ::testing::Test
{
protected:
    // Files live in a temporary directory that is removed with the fixture.
    QString Path(const char* AName) const { return Dir.filePath(QString::fromUtf8(AName)); }
    QTemporaryDir Dir;
};

} // namespace

TEST(TManagerPresetItems, CreatingWithoutACatalogueRaises)
{
    // Each kind's Create rejects a null catalogue with an exception whose message names that kind.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { TManagerPagePreset::Create(nullptr); }, "Bad constructor from \"TManagerPagePreset.Create\""},
        {[] { TManagerUnitsPreset::Create(nullptr); }, "Bad constructor from \"TManagerUnitsPreset.Create\""},
        {[] { TManagerQualityPreset::Create(nullptr); }, "Bad constructor from \"TManagerQualityPreset.Create\""},
        {[] { TManagerOrientationPreset::Create(nullptr); },
         "Bad constructor from \"TManagerOrientationPreset.Create\""},
    };
    for (const auto& [create, message] : cases) {
        try {
            create();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const EGR32_ZelException& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(message));
        }
    }
}

TEST(TManagerPresetItems, ItemsJoinAndLeaveTheirCatalogue)
{
    TManagerPreset manager;
    // Create appends the item to the list of its own kind and records the catalogue as its
    // manager.
    TManagerPagePreset* first = TManagerPagePreset::Create(&manager);
    TManagerPagePreset* second = TManagerPagePreset::Create(&manager);
    TManagerPagePreset* third = TManagerPagePreset::Create(&manager);
    TManagerUnitsPreset* units = TManagerUnitsPreset::Create(&manager);
    ASSERT_EQ(manager.Page().size(), 3u);
    EXPECT_EQ(manager.Page()[0].get(), first);
    EXPECT_EQ(manager.Page()[2].get(), third);
    EXPECT_EQ(first->Manager(), &manager);
    EXPECT_EQ(units->Manager(), &manager);
    // A new units preset starts at pixels.
    EXPECT_EQ(units->Value(), pfuPx);

    delete second; // what the preset editor's "delete" does
    // Deleting an item unlinks it from the catalogue's list; the others keep their order.
    ASSERT_EQ(manager.Page().size(), 2u);
    EXPECT_EQ(manager.Page()[0].get(), first);
    EXPECT_EQ(manager.Page()[1].get(), third);

    // Clear frees the items of every kind.
    manager.Clear();
    EXPECT_TRUE(manager.Page().empty());
    EXPECT_TRUE(manager.Units().empty());

    // Items left at destruction are freed with the catalogue (the sanitizers watch).
    TManagerQualityPreset::Create(&manager);
    TManagerOrientationPreset::Create(&manager);
}

TEST_F(ManagerPresetTest, SavesTheFourGroupsInOrderAndReadsThemBack)
{
    TManagerPreset manager;
    Fill(manager);
    // The load below records this path as the catalogue's name.
    ASSERT_TRUE(manager.SaveSon(Path("a.son")));

    TZelSon son;
    ASSERT_TRUE(son.LoadFrom(Path("a.son")));
    const TZelSonTag* root = son.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("ManagerPreset"));
    // The four groups appear in a fixed order, whatever order the items were created in.
    EXPECT_EQ(ChildNames(root), (QStringList{"PagePreset", "UnitsPreset", "QualityPreset", "OrientationPreset"}));
    EXPECT_EQ(ChildNames(root->Tag(0)), (QStringList{"Page", "Page"}));
    // Each page writes its seven fields in this order.
    EXPECT_EQ(ChildNames(root->Tag(0)->Tag(0)),
              (QStringList{"Group", "Caption", "Width", "Height", "Units", "Quality", "Orientation"}));
    EXPECT_EQ(root->Tag(0)->Tag(1)->FindValue("Group"), QStringLiteral("-7"));
    EXPECT_EQ(ChildNames(root->Tag(1)->Tag(0)), (QStringList{"Caption", "Value"}));
    EXPECT_EQ(root->Tag(1)->Tag(3)->FindValue("Value"), QStringLiteral("3"));
    // The resolution 72.5 is written with a comma separator.
    EXPECT_EQ(root->Tag(2)->Tag(1)->FindValue("Value"), QStringLiteral("72,5"));
    EXPECT_EQ(root->Tag(3)->Tag(1)->FindValue("Value"), QStringLiteral("1"));

    TManagerPreset loaded;
    EXPECT_TRUE(loaded.LoadSon(Path("a.son")));
    EXPECT_EQ(loaded.Name(), Path("a.son"));
    ASSERT_EQ(loaded.Page().size(), 2u);
    const TManagerPagePreset& odd = *loaded.Page()[1];
    EXPECT_EQ(odd.Group(), -7);
    EXPECT_EQ(odd.Caption(), QStringLiteral(" \"quoted\"\nline "));
    EXPECT_EQ(odd.Width(), QStringLiteral("8,5")); // texts as held
    EXPECT_EQ(odd.Height(), QStringLiteral("11.25"));
    // Never set on this preset, so it reads back empty.
    EXPECT_EQ(odd.Quality(), QString());
    EXPECT_EQ(loaded.Units()[2]->Value(), pfuCm);
    EXPECT_EQ(loaded.Quality()[1]->Value(), 72.5f);
    EXPECT_EQ(loaded.Orientation()[1]->Value(), pfoPortrait);

    // Saving to the name it was loaded from gives the same tree.
    ASSERT_TRUE(loaded.SaveSon());
    TZelSon again;
    ASSERT_TRUE(again.LoadFrom(Path("a.son")));
    EXPECT_TRUE(again.Root()->IsEqual(*son.Root()));
}

TEST_F(ManagerPresetTest, AnEmptyCatalogueStillWritesEveryGroup)
{
    TManagerWithExtras manager;
    EXPECT_FALSE(manager.SaveSon()); // no name yet
    ASSERT_TRUE(manager.SaveSon(Path("empty.son")));
    TZelSon son;
    ASSERT_TRUE(son.LoadFrom(Path("empty.son")));
    EXPECT_EQ(ChildNames(son.Root()),
              (QStringList{"PagePreset", "UnitsPreset", "QualityPreset", "OrientationPreset", "Favourites"}));
    // The four groups are written even without items, each with no children.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(son.Root()->Tag(i)->Count(), 0);

    // The extra group comes back through the loading hook.
    EXPECT_TRUE(manager.LoadSon(Path("empty.son")));
    EXPECT_EQ(manager.Unknown, QStringList{"Favourites"});
}

TEST_F(ManagerPresetTest, ReadsGroupsInAnyOrderAndSkipsWhatItDoesNotKnow)
{
    // The groups come in mixed order, PagePreset appears twice, and unknown children sit at each
    // level: Extra at the root, Template inside a group and Colour inside a page.
    WriteSon(Path("mixed.son"), QStringLiteral("ManagerPreset\n"
                                               "  OrientationPreset\n"
                                               "    Orientation\n"
                                               "      Value = 1\n"
                                               "    Orientation\n"
                                               "      Caption = Sideways\n"
                                               "      Value = 5\n"
                                               "  Extra\n"
                                               "  PagePreset\n"
                                               "    Page\n"
                                               "      Caption = First\n"
                                               "      Colour = red\n"
                                               "      Width = 10\n"
                                               "    Template\n"
                                               "      Caption = skipped\n"
                                               "  UnitsPreset\n"
                                               "    Units\n"
                                               "      Caption = Furlongs\n"
                                               "      Value = 9\n"
                                               "  PagePreset\n"
                                               "    Page\n"
                                               "  QualityPreset\n"
                                               "    Quality\n"
                                               "      Caption = Broken\n"
                                               "      Value = NAN\n"));
    TManagerWithExtras manager;
    EXPECT_TRUE(manager.LoadSon(Path("mixed.son")));
    // Only unknown root children reach the hook; Template and Colour are skipped without it.
    EXPECT_EQ(manager.Unknown, QStringList{"Extra"});
    // Both PagePreset groups add to the same list, in file order.
    ASSERT_EQ(manager.Page().size(), 2u);
    EXPECT_EQ(manager.Page()[0]->Caption(), QStringLiteral("First"));
    EXPECT_EQ(manager.Page()[0]->Width(), QStringLiteral("10"));
    EXPECT_EQ(manager.Page()[0]->Height(), QString()); // missing children stay empty
    // A missing Group reads as 0.
    EXPECT_EQ(manager.Page()[0]->Group(), 0);
    EXPECT_EQ(manager.Page()[1]->Caption(), QString());
    ASSERT_EQ(manager.Orientation().size(), 2u);
    EXPECT_EQ(manager.Orientation()[0]->Caption(), QString());
    EXPECT_EQ(manager.Orientation()[0]->Value(), pfoPortrait);
    // Ordinals outside the enumerations and resolutions that are no number count as missing.
    EXPECT_EQ(manager.Orientation()[1]->Value(), pfoLandscape);
    ASSERT_EQ(manager.Units().size(), 1u);
    // Units value 9 lies outside the enumeration, so the item keeps pixels.
    EXPECT_EQ(manager.Units()[0]->Value(), pfuPx);
    ASSERT_EQ(manager.Quality().size(), 1u);
    // NAN gives a resolution of 0 rather than an exception.
    EXPECT_EQ(manager.Quality()[0]->Value(), 0.0f);
}

TEST_F(ManagerPresetTest, AnUnreadableFileLeavesAnEmptyCatalogueAndTheOldName)
{
    TManagerPreset good;
    Fill(good);
    ASSERT_TRUE(good.SaveSon(Path("good.son")));
    // A valid file whose root is another kind of tree.
    WriteSon(Path("other.son"), QStringLiteral("TManagerProject\n  Depth = 5\n"));
    // The units come before the malformed Group, so the test can show that items read before the
    // failure are discarded too.
    WriteSon(Path("badnumber.son"), QStringLiteral("ManagerPreset\n"
                                                   "  UnitsPreset\n"
                                                   "    Units\n"
                                                   "      Caption = Pixels\n"
                                                   "      Value = 0\n"
                                                   "  PagePreset\n"
                                                   "    Page\n"
                                                   "      Group = one\n"));

    TManagerPreset manager;
    ASSERT_TRUE(manager.LoadSon(Path("good.son")));
    for (const char* name : {"missing.son", "other.son"}) {
        QString error;
        // A missing file or a foreign root is reported through the error text while LoadSon still
        // returns true; the catalogue is emptied and the name stays at the last good file.
        EXPECT_TRUE(manager.LoadSon(Path(name), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_TRUE(manager.Page().empty() && manager.Units().empty() && manager.Quality().empty() &&
                    manager.Orientation().empty())
            << name;
        EXPECT_EQ(manager.Name(), Path("good.son")) << name;
    }

    // A malformed number fails the load, naming the file; the catalogue is left empty and the name kept.
    try {
        manager.LoadSon(Path("badnumber.son"));
        ADD_FAILURE() << "no exception";
    } catch (const EGR32_ZelException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("badnumber.son"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(manager.Units().empty());
    EXPECT_EQ(manager.Name(), Path("good.son"));

    // An empty name reloads the last file, discarding edits (what cancelling the preset editor does).
    QString error;
    EXPECT_TRUE(manager.LoadSon(QString(), &error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(manager.Page().size(), 2u);
    // An edit to discard: deleting removes the page from the list, and the nameless reload brings
    // back both pages.
    delete manager.Page()[0].get();
    manager.LoadSon();
    EXPECT_EQ(manager.Page().size(), 2u);
}

TEST(TManagerPagePreset, ReadPageFormatMatchesCaptionsExactly)
{
    TManagerPreset manager;
    Fill(manager);
    // Duplicated captions: the last one wins.
    TManagerUnitsPreset* inches = TManagerUnitsPreset::Create(&manager);
    inches->SetCaption(QStringLiteral("Millimetres"));
    inches->SetValue(pfuInch);
    // A resolution of nothing never reaches a format.
    TManagerQualityPreset* broken = TManagerQualityPreset::Create(&manager);
    broken->SetCaption(QStringLiteral("300 dpi"));
    broken->SetValue(0);

    const TManagerPagePreset& a4 = *manager.Page()[0];
    TGR32_PageFormat format;
    int rebuilds = 0;
    format.SetOnRebuild([&](TGR32_PageFormat*) { ++rebuilds; });
    // A4 names Millimetres, which the later duplicate maps to inches; the format ends at 300 dpi
    // rather than its default 96, so a 300 dpi preset with a real value supplied it.
    a4.ReadPageFormat(format);
    EXPECT_EQ(format.Width(), 297);
    EXPECT_EQ(format.Height(), 210);
    EXPECT_EQ(format.Units(), pfuInch);
    EXPECT_EQ(format.Quality(), 300);
    EXPECT_EQ(format.Orientation(), pfoPortrait);
    EXPECT_EQ(rebuilds, 0); // the caller rebuilds
    // ReadPageFormat leaves the enable flag as it found it: true here, false in the next call.
    EXPECT_TRUE(format.RebuildEnable());

    // Captions that match nothing (also by case only) keep what the format had; sizes parse with either separator.
    TManagerPagePreset* odd = manager.Page()[1].get();
    // The lower-case units, the upper-case DPI and the unknown orientation all miss, so the format
    // keeps inches, 300 and portrait from the previous read.
    odd->SetUnits(QStringLiteral("millimetres"));
    odd->SetQuality(QStringLiteral("300 DPI"));
    odd->SetOrientation(QStringLiteral("Upside down"));
    format.SetRebuildEnable(false);
    odd->ReadPageFormat(format);
    // 8,5 and 11.25 parse with either separator.
    EXPECT_EQ(format.Width(), 8.5f);
    EXPECT_EQ(format.Height(), 11.25f);
    EXPECT_EQ(format.Units(), pfuInch);
    EXPECT_EQ(format.Quality(), 300);
    EXPECT_EQ(format.Orientation(), pfoPortrait);
    EXPECT_FALSE(format.RebuildEnable());

    // Text that is no number raises before anything changes.
    odd->SetWidth(QStringLiteral("12"));
    odd->SetHeight(QStringLiteral("twelve"));
    // Width 12 would parse, yet the width stays 8.5, because every text is parsed before any
    // property is set.
    EXPECT_THROW(odd->ReadPageFormat(format), EGR32_ZelException);
    EXPECT_EQ(format.Width(), 8.5f);
    EXPECT_FALSE(format.RebuildEnable());
}

TEST(TManagerPreset, IsSamePageSizeTriesThreeResolutions)
{
    TManagerPreset manager;
    Fill(manager);
    struct Case {
        QStringList Preset;  // width, height, units, resolution
        QStringList Current; // the same, as typed
        bool Same;
        const char* Why;
    };
    // Traces: (1) 297 × 210 mm at 300 dpi is 3508 × 2480 px, and pixels stay pixels at 72. (2)
    // Each at its own resolution gives 300 against 72, but at the preset's 300 dpi 1 inch is 300
    // px. (3) Only the current 300 dpi turns 1 inch into 300 px. The fourth case tries 72 against
    // 600, 72 against 144 and 300 against 600, and none agree. Furlongs and fast fall back to
    // pixels at 72, so 100 px equals 100 px.
    const Case cases[] = {
        {{"297", "210", "Millimetres", "300 dpi"},
         {"3508", "2480", "Pixels", "72 dpi"},
         true,
         "(1) each at its own resolution"},
        {{"300", "300", "Pixels", "300 dpi"}, {"1", "1", "Inches", "72 dpi"}, true, "(2) both at the preset's"},
        {{"1", "1", "Inches", "72 dpi"}, {"300", "300", "Pixels", "300 dpi"}, true, "(3) both at the current one"},
        {{"1", "1", "Inches", "72 dpi"}, {"2", "2", "Inches", "300 dpi"}, false, "no attempt agrees"},
        {{"297", "210", "Millimetres", "300 dpi"}, {"3508", "2481", "Pixels", "300 dpi"}, false, "heights differ"},
        {{"29,7", "21", "CENTIMETRES", "300 DPI"},
         {"297", "210.0", "millimetres", "300 dpi"},
         true,
         "captions ignore case, sizes take either separator"},
        {{"100", "50", "Furlongs", "fast"},
         {"100", "50", "Pixels", "72 dpi"},
         true,
         "unknown captions count as pixels at 72 dpi"},
        {{"1", "1", "Unknown", "Unknown"}, {"1", "1", "Inches", "Unknown"}, false, "pixels against inches at 72"},
        {{"", "210", "Millimetres", "300 dpi"}, {"", "210", "Millimetres", "300 dpi"}, false, "no number, no match"},
        {{"NAN", "1", "Pixels", "72 dpi"}, {"NAN", "1", "Pixels", "72 dpi"}, false, "no finite number, no match"},
    };
    // Equal texts still fail when a size is empty or NAN, so a match needs finite numbers on both
    // sides.
    for (const Case& c : cases)
        EXPECT_EQ(manager.IsSamePageSize(c.Preset[0], c.Preset[1], c.Preset[2], c.Preset[3], c.Current[0], c.Current[1],
                                         c.Current[2], c.Current[3]),
                  c.Same)
            << c.Why;

    // Case-insensitive matching works for every script, not only ASCII.
    TManagerUnitsPreset* mm = TManagerUnitsPreset::Create(&manager);
    mm->SetCaption(QStringLiteral("Миллиметры"));
    mm->SetValue(pfuMm);
    // 297 × 210 mm at 300 dpi is 3508 × 2480 px, as in the first traced case.
    EXPECT_TRUE(manager.IsSamePageSize("297", "210", "МИЛЛИМЕТРЫ", "300 dpi", "3508", "2480", "Pixels", "300 dpi"));
}
