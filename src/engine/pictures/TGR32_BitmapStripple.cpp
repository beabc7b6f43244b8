/*
 * Holds a stipple pattern and moves it between a buffer and stipple files. Apply hands the
 * pattern, counter and step to a buffer. LoadSon and SaveSon wrap LoadSonTags and SaveSonTags in a
 * file whose root must be "Stripple". Tags that are not recognised go to virtual hooks that do
 * nothing here.
 */
#include "TGR32_BitmapStripple.h"

#include "TBitmap32.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

namespace {
const QString KRoot = QStringLiteral("Stripple");
}

void TGR32_BitmapStripple::Assign(const TGR32_BitmapStripple& ASource)
{
    FPattern = ASource.FPattern;
    FCounter = ASource.FCounter;
    FStep = ASource.FStep;
}

void TGR32_BitmapStripple::Apply(TBitmap32& ABuffer) const
{
    // With an empty pattern the buffer keeps whatever stipple it already had.
    if (FPattern.empty())
        return;
    ABuffer.SetStipple(FPattern);
    ABuffer.SetStippleCounter(FCounter);
    ABuffer.SetStippleStep(FStep);
}

bool TGR32_BitmapStripple::LoadSon(const QString& AName)
{
    TZelSon son;
    // A file with a different root gives false and leaves every field as it was.
    if (!son.LoadFrom(AName) || son.Root()->Name() != KRoot)
        return false;
    LoadSonTags(son.Root());
    return true;
}

bool TGR32_BitmapStripple::SaveSon(const QString& AName) const
{
    TZelSon son;
    son.Root()->SetName(KRoot);
    SaveSonTags(son.Root());
    // The result is SaveTo's, so false means the file was not written.
    return son.SaveTo(AName);
}

void TGR32_BitmapStripple::SaveSonTags(TZelSonTag* AParent) const
{
    if (!AParent)
        return;
    // Colours are written in pattern order, and reading appends them in file order, so the
    // sequence survives a round trip.
    for (TColor32 c : FPattern)
        AParent->AddColor(QStringLiteral("Pattern"), c);
    AParent->AddSingle(QStringLiteral("Step"), FStep);
    AParent->AddSingle(QStringLiteral("Counter"), FCounter);
    SaveSonTagsUnknown(AParent);
}

void TGR32_BitmapStripple::LoadSonTags(const TZelSonTag* AParent)
{
    if (!AParent)
        return;
    // Only the pattern is cleared. Step and Counter keep their current values when their tags are
    // absent, and the last tag wins when one repeats.
    FPattern.clear();
    for (const TZelSonTag* tag = AParent->FirstTag(); tag; tag = tag->Next()) {
        if (tag->Name() == QLatin1String("Pattern"))
            FPattern.push_back(StrToColorSon(tag->Value()));
        else if (tag->Name() == QLatin1String("Step"))
            FStep = float(StrToFloatAnySep(tag->Value()));
        else if (tag->Name() == QLatin1String("Counter"))
            FCounter = float(StrToFloatAnySep(tag->Value()));
        else
            LoadSonTagsUnknown(tag);
    }
}

// Does nothing here; subclasses may override it to read their own tags.
void TGR32_BitmapStripple::LoadSonTagsUnknown(const TZelSonTag*) {}

void TGR32_BitmapStripple::SaveSonTagsUnknown(TZelSonTag*) const {}
