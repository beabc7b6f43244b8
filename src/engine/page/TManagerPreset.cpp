/*
 * Holds a catalogue of page, unit, resolution and orientation presets, and reads and writes it as
 * a tag file. The file's root must be named RootName and holds one group tag per kind. Entries add
 * themselves to their list when created, so reading just creates and fills them, and Clear frees
 * all four lists. IsSamePageSize compares two sizes given as texts by converting both to pixels
 * through the catalogue's unit and resolution presets.
 */
#include "TManagerPreset.h"

#include "EGR32_ZelException.h"
#include "GR32_Zel.h"
#include "TManagerOrientationPreset.h"
#include "TManagerPagePreset.h"
#include "TManagerQualityPreset.h"
#include "TManagerUnitsPreset.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// Group tags hold item tags; within a known group, items under any other name are skipped without
// reaching the hook.
const QString PageGroup = QStringLiteral("PagePreset");
const QString UnitsGroup = QStringLiteral("UnitsPreset");
const QString QualityGroup = QStringLiteral("QualityPreset");
const QString OrientationGroup = QStringLiteral("OrientationPreset");
const QString PageItem = QStringLiteral("Page");
const QString UnitsItem = QStringLiteral("Units");
const QString QualityItem = QStringLiteral("Quality");
const QString OrientationItem = QStringLiteral("Orientation");
const QString GroupTag = QStringLiteral("Group");
const QString CaptionTag = QStringLiteral("Caption");
const QString WidthTag = QStringLiteral("Width");
const QString HeightTag = QStringLiteral("Height");
const QString UnitsTag = QStringLiteral("Units");
const QString QualityTag = QStringLiteral("Quality");
const QString OrientationTag = QStringLiteral("Orientation");
const QString ValueTag = QStringLiteral("Value");

// What a caption that is not in the catalogue counts as when sizes are compared.
constexpr TGR32_PageFormatUnits FallbackUnits = pfuPx;
constexpr float FallbackQuality = 72;

std::optional<float> FiniteSize(const QString& AText)
{
    // The optional-returning parse is used, so text that does not parse yields empty here and
    // comparing sizes never raises.
    const std::optional<double> value = TryStrToFloatAnySep(AText);
    if (!value || !std::isfinite(*value) || std::fabs(*value) > double(FLT_MAX))
        return std::nullopt;
    return float(*value);
}

} // namespace

TManagerPreset::TManagerPreset() = default;

TManagerPreset::~TManagerPreset()
{
    Clear();
}

void TManagerPreset::Clear()
{
    FreeAll(FPage);
    FreeAll(FUnits);
    FreeAll(FQuality);
    FreeAll(FOrientation);
}

bool TManagerPreset::LoadSon(const QString& AName, QString* AError)
{
    // The catalogue is emptied first, so every failed load leaves it empty. Every path that
    // returns gives true; failures show only in AError, cleared here, or as exceptions.
    Clear();
    if (AError)
        AError->clear();
    // An empty name reloads the file of the last successful load.
    const QString name = AName.isEmpty() ? FName : AName;
    TZelSon son;
    QString error;
    // A file that cannot be read leaves the catalogue empty and FName unchanged.
    if (!son.LoadFrom(name, &error)) {
        if (AError)
            *AError = error;
        return true;
    }
    TZelSonTag* root = son.Root();
    // Only a root named RootName is accepted; any other root leaves the catalogue empty.
    if (root->Name() != RootName) {
        if (AError)
            *AError = QStringLiteral("\"%1\" is no preset file: its root tag is \"%2\", not \"%3\"")
                          .arg(name, root->Name(), RootName);
        return true;
    }
    try {
        // Number parsing in the readers raises on bad text. The partly read catalogue is freed,
        // and the message gains the file name: message x from a.son becomes "a.son": x.
        ReadGroups(root);
    } catch (const EGR32_ZelException& e) {
        Clear();
        throw EGR32_ZelException(QStringLiteral("\"%1\": %2").arg(name, e.Message()));
    } catch (...) {
        Clear();
        throw;
    }
    // FName is replaced only after a complete read, so later saves and reloads with an empty name
    // target this file.
    FName = name;
    return true;
}

void TManagerPreset::ReadGroups(TZelSonTag* ARoot)
{
    // Groups may come in any order; a repeated group appends its items to the same list.
    for (TZelSonTag* group = ARoot->FirstTag(); group; group = group->Next()) {
        const QString& name = group->Name();
        if (name == PageGroup) {
            for (TZelSonTag* item = group->FirstTag(); item; item = item->Next())
                if (item->Name() == PageItem)
                    ReadPage(item);
        } else if (name == UnitsGroup) {
            for (TZelSonTag* item = group->FirstTag(); item; item = item->Next())
                if (item->Name() == UnitsItem)
                    ReadUnits(item);
        } else if (name == QualityGroup) {
            for (TZelSonTag* item = group->FirstTag(); item; item = item->Next())
                if (item->Name() == QualityItem)
                    ReadQuality(item);
        } else if (name == OrientationGroup) {
            for (TZelSonTag* item = group->FirstTag(); item; item = item->Next())
                if (item->Name() == OrientationItem)
                    ReadOrientation(item);
        } else {
            // Only unrecognised top-level groups reach the hook, which does nothing in the base
            // class.
            LoadSonTagsUnknown(group);
        }
    }
}

void TManagerPreset::ReadPage(TZelSonTag* AItem)
{
    // The preset is created before its tags are read, so an item without tags still yields an
    // empty preset. If a tag raises, the preset is already listed and is freed by LoadSon's Clear.
    TManagerPagePreset* preset = TManagerPagePreset::Create(this);
    for (TZelSonTag* tag = AItem->FirstTag(); tag; tag = tag->Next()) {
        const QString& name = tag->Name();
        if (name == GroupTag)
            preset->SetGroup(int(std::clamp<int64_t>(StrToIntSon(tag->Value()), INT_MIN, INT_MAX)));
        else if (name == CaptionTag)
            preset->SetCaption(tag->Value());
        else if (name == WidthTag)
            preset->SetWidth(tag->Value());
        else if (name == HeightTag)
            preset->SetHeight(tag->Value());
        else if (name == UnitsTag)
            preset->SetUnits(tag->Value());
        else if (name == QualityTag)
            preset->SetQuality(tag->Value());
        else if (name == OrientationTag)
            preset->SetOrientation(tag->Value());
    }
}

// Ordinals outside the enumerations, and resolutions that are no finite number, count as missing values: nothing
// read from a file may later stand for a unit that does not exist or divide by a resolution of nothing.
void TManagerPreset::ReadUnits(TZelSonTag* AItem)
{
    TManagerUnitsPreset* preset = TManagerUnitsPreset::Create(this);
    for (TZelSonTag* tag = AItem->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == CaptionTag) {
            preset->SetCaption(tag->Value());
        } else if (tag->Name() == ValueTag) {
            // An ordinal outside the enumeration keeps whatever value the new preset already had.
            const int64_t ordinal = StrToIntSon(tag->Value());
            if (IsPageFormatUnits(ordinal))
                preset->SetValue(TGR32_PageFormatUnits(ordinal));
        }
    }
}

void TManagerPreset::ReadQuality(TZelSonTag* AItem)
{
    TManagerQualityPreset* preset = TManagerQualityPreset::Create(this);
    for (TZelSonTag* tag = AItem->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == CaptionTag) {
            preset->SetCaption(tag->Value());
        } else if (tag->Name() == ValueTag) {
            // Zero and negative resolutions are stored here; the users, ReadPageFormat and
            // IsSamePageSize, skip them when looking up captions.
            const double value = StrToFloatAnySep(tag->Value());
            if (std::isfinite(value) && std::fabs(value) <= double(FLT_MAX))
                preset->SetValue(float(value));
        }
    }
}

void TManagerPreset::ReadOrientation(TZelSonTag* AItem)
{
    TManagerOrientationPreset* preset = TManagerOrientationPreset::Create(this);
    for (TZelSonTag* tag = AItem->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == CaptionTag) {
            preset->SetCaption(tag->Value());
        } else if (tag->Name() == ValueTag) {
            const int64_t ordinal = StrToIntSon(tag->Value());
            if (IsPageFormatOrientation(ordinal))
                preset->SetValue(TGR32_PageFormatOrientation(ordinal));
        }
    }
}

bool TManagerPreset::SaveSon(const QString& AName) const
{
    // Without a name and without a previous load there is nowhere to write, so false; otherwise
    // the result is SaveTo's.
    const QString name = AName.isEmpty() ? FName : AName;
    if (name.isEmpty())
        return false;
    TZelSon son;
    TZelSonTag* root = son.Root();
    root->SetName(RootName);

    // All four groups are always written, even when empty, in the order pages, units, resolutions,
    // orientations, followed by the hook's tags.
    TZelSonTag* pages = root->CreateTag(PageGroup);
    for (const auto& preset : FPage) {
        TZelSonTag* item = pages->CreateTag(PageItem);
        item->AddInt(GroupTag, preset->Group());
        item->AddString(CaptionTag, preset->Caption());
        // Page sides and captions are written as the texts they hold, without checking that they
        // parse.
        item->AddString(WidthTag, preset->Width());
        item->AddString(HeightTag, preset->Height());
        item->AddString(UnitsTag, preset->Units());
        item->AddString(QualityTag, preset->Quality());
        item->AddString(OrientationTag, preset->Orientation());
    }
    TZelSonTag* units = root->CreateTag(UnitsGroup);
    for (const auto& preset : FUnits) {
        TZelSonTag* item = units->CreateTag(UnitsItem);
        item->AddString(CaptionTag, preset->Caption());
        item->AddInt(ValueTag, preset->Value());
    }
    TZelSonTag* qualities = root->CreateTag(QualityGroup);
    for (const auto& preset : FQuality) {
        TZelSonTag* item = qualities->CreateTag(QualityItem);
        item->AddString(CaptionTag, preset->Caption());
        item->AddSingle(ValueTag, preset->Value());
    }
    TZelSonTag* orientations = root->CreateTag(OrientationGroup);
    for (const auto& preset : FOrientation) {
        TZelSonTag* item = orientations->CreateTag(OrientationItem);
        item->AddString(CaptionTag, preset->Caption());
        item->AddInt(ValueTag, preset->Value());
    }
    SaveSonTagsUnknown(root);
    return son.SaveTo(name);
}

bool TManagerPreset::IsSamePageSize(const QString& APresetWidth, const QString& APresetHeight,
                                    const QString& APresetUnits, const QString& APresetQuality, const QString& AWidth,
                                    const QString& AHeight, const QString& AUnits, const QString& AQuality) const
{
    // Captions compare case-insensitively, the last match wins, and an unknown caption counts as
    // FallbackUnits.
    const auto unitsOf = [this](const QString& ACaption) {
        TGR32_PageFormatUnits units = FallbackUnits;
        for (const auto& item : FUnits)
            if (item->Caption().compare(ACaption, Qt::CaseInsensitive) == 0)
                units = item->Value();
        return units;
    };
    // A resolution of nothing (a damaged file) counts as a caption not found.
    const auto qualityOf = [this](const QString& ACaption) {
        float quality = FallbackQuality;
        for (const auto& item : FQuality)
            if (item->Caption().compare(ACaption, Qt::CaseInsensitive) == 0 && std::isfinite(item->Value()) &&
                item->Value() > 0)
                quality = item->Value();
        return quality;
    };
    const std::optional<float> presetW = FiniteSize(APresetWidth);
    const std::optional<float> presetH = FiniteSize(APresetHeight);
    const std::optional<float> width = FiniteSize(AWidth);
    const std::optional<float> height = FiniteSize(AHeight);
    // Any side text that does not parse or is no finite float makes the sizes unequal.
    if (!presetW || !presetH || !width || !height)
        return false;
    const TGR32_PageFormatUnits presetUnits = unitsOf(APresetUnits);
    const TGR32_PageFormatUnits units = unitsOf(AUnits);
    const float presetQuality = qualityOf(APresetQuality);
    const float quality = qualityOf(AQuality);

    const auto same = [&](float APresetDpi, float ADpi) {
        // Pixel sizes compare exactly as floats, width against width and height against height.
        return ConvertUnits(presetUnits, pfuPx, *presetW, APresetDpi) == ConvertUnits(units, pfuPx, *width, ADpi) &&
               ConvertUnits(presetUnits, pfuPx, *presetH, APresetDpi) == ConvertUnits(units, pfuPx, *height, ADpi);
    };
    // Three tries: each side at its own resolution, both at the preset's and both at the given
    // one. Equal numbers in the same unit therefore match whatever the two resolution captions
    // are.
    return same(presetQuality, quality) || same(presetQuality, presetQuality) || same(quality, quality);
}

// The base catalogue keeps no unknown groups, so they are lost on a load and save.
void TManagerPreset::LoadSonTagsUnknown(TZelSonTag*) {}

void TManagerPreset::SaveSonTagsUnknown(TZelSonTag*) const {}
