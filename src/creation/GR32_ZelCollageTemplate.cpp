/*
 * Reads and writes grid-collage templates as a ZelSon tag tree rooted at "CollageGridGenerate".
 * The tree has Page/Margin, Layer/Center, Layer/Count and Layer/Offset branches for the grid and
 * Effect/Conture and Effect/Shadow branches for the effect. Loading works on copies: each Read
 * helper changes its target only when the tag exists and its text parses as the right kind, and
 * the successes are counted. The copies replace the caller's values only once the root name has
 * matched. Saving builds the same tree from the current values and hands it to SaveTo.
 */
#include "GR32_ZelCollageTemplate.h"

#include "GR32_ZelCollage.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>
#include <limits>

namespace {

// The same root name is written by the save and required by the load.
const QString KRoot = QStringLiteral("CollageGridGenerate");

// Reads tag AName of AParent into AValue when it holds a value of the kind; true when it did.
bool ReadFloat(const TZelSonTag* AParent, const char* AName, float& AValue)
{
    // A null parent is accepted, so that chained Child lookups through a missing branch simply
    // read nothing.
    const TZelSonTag* tag = AParent ? AParent->FindTag(QLatin1String(AName)) : nullptr;
    if (!tag)
        return false;
    const std::optional<double> value = TryStrToFloatAnySep(tag->Value());
    // Values that are not finite or are above 1e6 in magnitude are refused; "1e9" leaves AValue as
    // it was.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e6)
        return false;
    AValue = float(*value);
    return true;
}

bool ReadInt(const TZelSonTag* AParent, const char* AName, int64_t& AValue)
{
    const TZelSonTag* tag = AParent ? AParent->FindTag(QLatin1String(AName)) : nullptr;
    if (!tag)
        return false;
    // The integer parse comes first. On failure the text is read as a float and truncated toward
    // zero: "5,0" gives 5 and "-2.7" gives -2. Magnitudes above 1e15 are refused, so the int64_t
    // conversion stays in range.
    std::optional<int64_t> value = TryStrToIntSon(tag->Value());
    if (!value) {
        // The border width is written as a float of an integer ("5" or "5,0").
        const std::optional<double> number = TryStrToFloatAnySep(tag->Value());
        if (!number || !std::isfinite(*number) || std::fabs(*number) > 1e15)
            return false;
        value = int64_t(std::trunc(*number));
    }
    AValue = *value;
    return true;
}

bool ReadBool(const TZelSonTag* AParent, const char* AName, bool& AValue)
{
    const TZelSonTag* tag = AParent ? AParent->FindTag(QLatin1String(AName)) : nullptr;
    if (!tag)
        return false;
    const std::optional<bool> value = TryStrToBoolSon(tag->Value());
    if (!value)
        return false;
    AValue = *value;
    return true;
}

// Returns null when the parent is null or has no tag of that name.
const TZelSonTag* Child(const TZelSonTag* AParent, const char* AName)
{
    return AParent ? AParent->FindTag(QLatin1String(AName)) : nullptr;
}

int ClampCount(int64_t AValue)
{
    // Keeps a count within CollageGridCountMin … CollageGridCountMax: 0 gives 1, 35 gives 20, and
    // -4 gives 1.
    return int(std::clamp<int64_t>(AValue, CollageGridCountMin, CollageGridCountMax));
}

} // namespace

bool LoadCollageGridTemplate(TGR32_CollageGridGenerate& AGrid, TGR32_CollageEffect& AEffect, const QString& AFileName)
{
    TZelSon son;
    if (!son.LoadFrom(AFileName) || son.Root()->Name() != KRoot)
        return false;
    // The grid starts from the caller's values, so absent tags keep them, while the effect starts
    // from its defaults.
    TGR32_CollageGridGenerate grid = AGrid;
    TGR32_CollageEffect effect;
    // Each bool result adds 1 or 0, so read ends as the number of values taken from the file.
    int read = 0;
    const TZelSonTag* root = son.Root();

    const TZelSonTag* margin = Child(Child(root, "Page"), "Margin");
    read += ReadFloat(margin, "Left", grid.Page.Margin.Left);
    read += ReadFloat(margin, "Top", grid.Page.Margin.Top);
    read += ReadFloat(margin, "Right", grid.Page.Margin.Right);
    read += ReadFloat(margin, "Bottom", grid.Page.Margin.Bottom);

    const TZelSonTag* layer = Child(root, "Layer");
    const TZelSonTag* center = Child(layer, "Center");
    read += ReadBool(center, "Enable", grid.Layer.Center.Enable);
    const TZelSonTag* centerSize = Child(center, "Size");
    read += ReadFloat(centerSize, "X", grid.Layer.Center.Size.X);
    read += ReadFloat(centerSize, "Y", grid.Layer.Center.Size.Y);
    const TZelSonTag* count = Child(layer, "Count");
    // One variable serves every integer tag; ReadInt writes it only on success, and each use sits
    // inside its own if.
    int64_t value = 0;
    if (ReadInt(count, "X", value)) {
        grid.Layer.Count.setX(ClampCount(value));
        ++read;
    }
    if (ReadInt(count, "Y", value)) {
        grid.Layer.Count.setY(ClampCount(value));
        ++read;
    }
    const TZelSonTag* offset = Child(layer, "Offset");
    read += ReadFloat(offset, "X", grid.Layer.Offset.X);
    read += ReadFloat(offset, "Y", grid.Layer.Offset.Y);

    const TZelSonTag* effectTag = Child(root, "Effect");
    const TZelSonTag* conture = Child(effectTag, "Conture");
    read += ReadBool(conture, "Enable", effect.Conture.Enable);
    if (ReadInt(conture, "Size", value)) {
        // Widths beyond the border track's range are no border a template means.
        effect.SetContureWidth(int(std::clamp<int64_t>(value, 0, 1000)));
        ++read;
    }
    if (ReadInt(conture, "Color", value)) {
        // Colours are stored as integers and only the low 32 bits are kept: a stored -1 becomes
        // 0xFFFFFFFF.
        effect.Conture.Color = TColor32(uint64_t(value) & 0xFFFFFFFFu);
        ++read;
    }
    const TZelSonTag* shadow = Child(effectTag, "Shadow");
    read += ReadBool(shadow, "Enable", effect.Shadow.Enable);
    read += ReadFloat(shadow, "Angle", effect.Shadow.Angle);
    read += ReadFloat(shadow, "Length", effect.Shadow.Length);
    read += ReadFloat(shadow, "Smooth", effect.Shadow.Smooth);
    if (ReadInt(shadow, "Color", value)) {
        effect.Shadow.Color = TColor32(uint64_t(value) & 0xFFFFFFFFu);
        ++read;
    }
    // The values are written back even when read is 0, so a matching file with no readable tags
    // still resets AEffect to its defaults.
    AGrid = grid;
    AEffect = effect;
    return read > 0;
}

bool SaveCollageGridTemplate(const TGR32_CollageGridGenerate& AGrid, const TGR32_CollageEffect& AEffect,
                             const QString& AFileName)
{
    TZelSon son;
    TZelSonTag* root = son.Root();
    root->SetName(KRoot);
    TZelSonTag* margin = root->CreateTag(QStringLiteral("Page"))->CreateTag(QStringLiteral("Margin"));
    margin->AddSingle(QStringLiteral("Left"), AGrid.Page.Margin.Left);
    margin->AddSingle(QStringLiteral("Top"), AGrid.Page.Margin.Top);
    margin->AddSingle(QStringLiteral("Right"), AGrid.Page.Margin.Right);
    margin->AddSingle(QStringLiteral("Bottom"), AGrid.Page.Margin.Bottom);
    TZelSonTag* layer = root->CreateTag(QStringLiteral("Layer"));
    TZelSonTag* center = layer->CreateTag(QStringLiteral("Center"));
    // Booleans are written as the integers 1 and 0.
    center->AddInt(QStringLiteral("Enable"), AGrid.Layer.Center.Enable ? 1 : 0);
    TZelSonTag* centerSize = center->CreateTag(QStringLiteral("Size"));
    centerSize->AddSingle(QStringLiteral("X"), AGrid.Layer.Center.Size.X);
    centerSize->AddSingle(QStringLiteral("Y"), AGrid.Layer.Center.Size.Y);
    TZelSonTag* count = layer->CreateTag(QStringLiteral("Count"));
    count->AddInt(QStringLiteral("X"), AGrid.Layer.Count.x());
    count->AddInt(QStringLiteral("Y"), AGrid.Layer.Count.y());
    TZelSonTag* offset = layer->CreateTag(QStringLiteral("Offset"));
    offset->AddSingle(QStringLiteral("X"), AGrid.Layer.Offset.X);
    offset->AddSingle(QStringLiteral("Y"), AGrid.Layer.Offset.Y);
    TZelSonTag* effect = root->CreateTag(QStringLiteral("Effect"));
    TZelSonTag* conture = effect->CreateTag(QStringLiteral("Conture"));
    conture->AddInt(QStringLiteral("Enable"), AEffect.Conture.Enable ? 1 : 0);
    // The border width is saved from Conture.Size.Left as a float, which is why ReadInt falls back
    // to a float parse.
    conture->AddFloat(QStringLiteral("Size"), double(AEffect.Conture.Size.Left));
    conture->AddInt(QStringLiteral("Color"), int64_t(AEffect.Conture.Color));
    TZelSonTag* shadow = effect->CreateTag(QStringLiteral("Shadow"));
    shadow->AddInt(QStringLiteral("Enable"), AEffect.Shadow.Enable ? 1 : 0);
    shadow->AddSingle(QStringLiteral("Angle"), AEffect.Shadow.Angle);
    shadow->AddSingle(QStringLiteral("Length"), AEffect.Shadow.Length);
    shadow->AddSingle(QStringLiteral("Smooth"), AEffect.Shadow.Smooth);
    shadow->AddInt(QStringLiteral("Color"), int64_t(AEffect.Shadow.Color));
    return son.SaveTo(AFileName);
}
