/*
 * Keeps an ordered list of styled texts without history, which it owns. It copies texts in, finds
 * them by pointer or index, and reads and writes them as a tag-tree file. Each text is held by
 * unique_ptr, so the pointers it hands out stay valid as the list grows and die only on Remove,
 * Clear or destruction. Loading parses every "Text" child before appending any, then walks the
 * same children again to point each new text's texture at a file in the Images folder beside the
 * file. Saving writes the file first and copies textures out afterwards.
 */
#include "TGR32_TextCollection.h"

#include "TGR32_Bitmap.h"
#include "TGR32_Text.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString TextTagName = QStringLiteral("Text");
const QString ImagesFolder = QStringLiteral("Images");

} // namespace

const QString TGR32_TextCollection::SonRootName = QStringLiteral("TGR32_TextCollection");

TGR32_TextCollection::TGR32_TextCollection() = default;

TGR32_TextCollection::~TGR32_TextCollection() = default;

TGR32_TextCollection& TGR32_TextCollection::Global()
{
    // Built on the first call and shared by the whole process; the language makes its construction
    // thread-safe, but nothing here locks its contents.
    static TGR32_TextCollection collection;
    return collection;
}

void TGR32_TextCollection::Clear()
{
    FTexts.clear();
}

TGR32_Text* TGR32_TextCollection::Add(const TGR32_Text* AText)
{
    if (!AText)
        return nullptr;
    // The copy, not AText, is stored, so later changes to AText do not reach the collection.
    auto text = std::make_unique<TGR32_Text>();
    text->Assign(AText);
    FTexts.push_back(std::move(text));
    return FTexts.back().get();
}

void TGR32_TextCollection::Remove(TGR32_Text* AText)
{
    // Matches by identity, so a pointer not in the list, null included, changes nothing; erasing
    // frees the text and moves every later index down by one.
    const auto it =
        std::find_if(FTexts.begin(), FTexts.end(), [AText](const auto& AItem) { return AItem.get() == AText; });
    if (it != FTexts.end())
        FTexts.erase(it);
}

int TGR32_TextCollection::IndexOf(const TGR32_Text* AText) const
{
    for (size_t i = 0; i < FTexts.size(); ++i)
        if (FTexts[i].get() == AText)
            return int(i);
    return -1;
}

TGR32_Text* TGR32_TextCollection::Item(int AIndex) const
{
    // Any index outside 0..count−1 gives null instead of failing.
    return AIndex >= 0 && size_t(AIndex) < FTexts.size() ? FTexts[size_t(AIndex)].get() : nullptr;
}

void TGR32_TextCollection::GetUsesFile(TGR32_UsesFileList& AList) const
{
    for (const auto& text : FTexts)
        text->GetUsesFile(AList);
}

void TGR32_TextCollection::SaveSonTags(TZelSonTag* AParent) const
{
    // One "Text" child per text, in list order; LoadSon relies on this order to pair tags with
    // texts.
    for (const auto& text : FTexts)
        text->SaveSonTags(AParent->CreateTag(TextTagName));
}

void TGR32_TextCollection::LoadSonTags(TZelSonTag* AParent)
{
    // Every style is read before any is added, so that a damaged one leaves the collection as it was.
    std::vector<std::unique_ptr<TGR32_Text>> loaded;
    // A null parent adds nothing, and tags with other names are skipped. If a text's LoadSonTags
    // throws, the exception leaves here and everything in loaded is discarded.
    for (TZelSonTag* tag = AParent ? AParent->FirstTag() : nullptr; tag; tag = tag->Next()) {
        if (tag->Name() != TextTagName)
            continue;
        auto text = std::make_unique<TGR32_Text>();
        text->LoadSonTags(tag);
        loaded.push_back(std::move(text));
    }
    for (auto& text : loaded)
        FTexts.push_back(std::move(text));
}

bool TGR32_TextCollection::LoadSon(const QString& AName, bool AClear)
{
    // Clearing happens before the file is tried, so with AClear a file that fails to load still
    // leaves the collection empty.
    if (AClear)
        Clear();
    TZelSon son;
    if (!son.LoadFrom(AName) || son.Root()->Name() != SonRootName)
        return false;
    // Index of the first text this load appends, used below to pair tags with the new texts.
    const size_t first = FTexts.size();
    try {
        LoadSonTags(son.Root());
    } catch (const std::exception&) {
        return false;
    }
    // Textures travel beside the file under the names the styles store: take them from there when they are.
    const QDir images(QFileInfo(AName).absolutePath() + QLatin1Char('/') + ImagesFolder);
    size_t i = first;
    // Uses the same filter and order as LoadSonTags, so the n-th "Text" tag belongs to
    // FTexts[first + n]. For example, with 3 texts already present and a file of 2, the tags pair
    // with indices 3 and 4.
    for (TZelSonTag* tag = son.Root()->FirstTag(); tag && i < FTexts.size(); tag = tag->Next()) {
        if (tag->Name() != TextTagName)
            continue;
        TGR32_Bitmap* texture = FTexts[i++]->FillTexture();
        const TZelSonTag* fill = tag->FindTag(QStringLiteral("FillTexture"));
        const QString stored = fill ? fill->FindValue(QStringLiteral("Name")) : QString();
        if (stored.isEmpty())
            continue;
        // The stored name is tried first as a path under Images, then as its bare file name, so
        // "sub/a.png" also matches "Images/a.png". When neither file exists, the texture keeps the
        // name it loaded with.
        for (const QString& candidate : {stored, QFileInfo(stored).fileName()}) {
            const QString path = images.filePath(candidate);
            if (QFileInfo::exists(path)) {
                texture->SetName(path);
                break;
            }
        }
    }
    return true;
}

bool TGR32_TextCollection::SaveSon(const QString& AName) const
{
    TZelSon son;
    son.Root()->SetName(SonRootName);
    SaveSonTags(son.Root());
    // A failed write returns false before Images is created or any texture is copied.
    if (!son.SaveTo(AName))
        return false;
    const QString images = QFileInfo(AName).absolutePath() + QLatin1Char('/') + ImagesFolder;
    QDir().mkpath(images);
    TGR32_UsesFileList files;
    GetUsesFile(files);
    for (const TGR32_UsesFile& file : files) {
        // An entry without a source path has nothing to copy, and one without a name has no
        // target.
        if (file.Path.isEmpty() || file.Name.isEmpty())
            continue;
        const QString target = images + QLatin1Char('/') + file.Name;
        if (QFileInfo::exists(target))
            continue;
        // A name may include subfolders, so the target's own folder is created. QFile::copy's
        // result is not checked, and true is returned either way.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file.Path, target);
    }
    return true;
}
