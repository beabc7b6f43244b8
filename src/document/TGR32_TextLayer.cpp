/*
 * Keeps a styled text and three undoable properties: Stretch, ManualStretchValue and Tag. Each
 * setter refuses a change while the layer is locked or render-locked, or when the value is
 * unchanged. Its Change method then records old and new values under the property's history key,
 * stores the value and sends the change key. Undo and redo come back through HistoryEventText,
 * which replays the stored values through the same setters. DoRebuildImage lays the text out
 * upright in a bitmap sized to the location, or to the text's full size while stretching.
 */
#include "TGR32_TextLayer.h"

#include "TGR32_Bitmap.h"
#include "TGR32_ChangeKeys.h"
#include "TGR32_CorePage.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TZelSonTag.h"
#include "ZelValues.h"

#include <cmath>

TGR32_TextLayer::TGR32_TextLayer(TGR32_LayerCollection* ACollection) : TGR32_ImageLayer(ACollection)
{
    {
        // The text object is made with history paused, so constructing a layer records no undo
        // step.
        TGR32_HistoryPause pause(FHistory);
        FText = std::make_unique<TGR32_Text>(FHistory);
    }
    FText->SetOnRebuild([this](TGR32_Text*) {
        // Requests raised while the layer itself rebuilds are ignored, so drawing the text in
        // DoRebuildImage cannot start another rebuild.
        if (InRebuild())
            return;
        Rebuild();
        RebuildEvent(TGR32_ChangeKey::LayerTextTextRebuild);
        Changed();
    });
}

TGR32_TextLayer::~TGR32_TextLayer() = default;

void TGR32_TextLayer::RecordText(const QString& AProperty, const TGR32_HistoryValue& ANew,
                                 const TGR32_HistoryValue& AOld)
{
    // Without a history, or with it disabled, the change is still applied by the caller but not
    // recorded.
    if (!FHistory || !FHistory->Enable())
        return;
    TGR32_HistoryChange change(FHistory, this, TGR32_HistoryEvent::Method<&TGR32_TextLayer::HistoryEventText>(this));
    change.SetValue(HistoryKey(AProperty), ANew, AOld);
    change.Commit();
}

void TGR32_TextLayer::SetStretch(bool AValue)
{
    if (Lock() || RenderLocked() || AValue == FStretch)
        return;
    ChangeStretch(AValue);
}

void TGR32_TextLayer::ChangeStretch(bool AValue)
{
    RecordText(QStringLiteral("Stretch"), AValue, FStretch);
    FStretch = AValue;
    RebuildEvent(TGR32_ChangeKey::LayerTextStretch);
    Rebuild();
    Changed();
}

void TGR32_TextLayer::SetTag(const QString& AValue)
{
    if (Lock() || RenderLocked() || AValue == FTag)
        return;
    ChangeTag(AValue);
}

void TGR32_TextLayer::ChangeTag(const QString& AValue)
{
    RecordText(QStringLiteral("Tag"), AValue, FTag);
    FTag = AValue;
    // Only the change key is sent: the tag takes no part in DoRebuildImage, so no rebuild or
    // Changed follows.
    RebuildEvent(TGR32_ChangeKey::TagLayerText);
}

void TGR32_TextLayer::SetManualStretchValue(float AValue)
{
    // Values outside the open range are ignored silently; NaN fails both comparisons and is
    // ignored as well.
    if (Lock() || RenderLocked() || !(AValue > 0 && AValue < 64) || AValue == FManualStretchValue)
        return;
    ChangeManualStretchValue(AValue);
}

void TGR32_TextLayer::ChangeManualStretchValue(float AValue)
{
    RecordText(QStringLiteral("ManualStretchValue"), AValue, FManualStretchValue);
    FManualStretchValue = AValue;
    RebuildEvent(TGR32_ChangeKey::LayerTextManualStretchValue);
    Rebuild();
    Changed();
}

void TGR32_TextLayer::HistoryEventText(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget,
                                       TGR32_HistoryNoteMode AMode)
{
    // Only undo and redo notes aimed at this layer are replayed. A property missing from the note
    // is left as it is, because GetValue fails for its key.
    if (ATarget != static_cast<TGR32_HistoryObject*>(this) || (AMode != hnmUndo && AMode != hnmRedo))
        return;
    bool stretch = false;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Stretch")), stretch))
        SetStretch(stretch);
    float manual = 0;
    if (ANote.GetValue(HistoryKey(QStringLiteral("ManualStretchValue")), manual))
        SetManualStretchValue(manual);
    QString tag;
    if (ANote.GetValue(HistoryKey(QStringLiteral("Tag")), tag))
        SetTag(tag);
    Changed();
}

// Worked example: natural size 100 x 40, AScaleTo 2, centre (300, 200) on the canvas gives canvas
// rect 200..400 x 160..240. With scale 2 and shift (10, 0) the page left is (200 - 10) / 2 = 95.
void TGR32_TextLayer::UpdateLocation(float AScaleTo)
{
    if (!FStretch)
        return;
    float w = 0, h = 0;
    FText->CallSize(w, h, true);
    // A zero or NaN natural size leaves the location unchanged.
    if (!(w > 0) || !(h > 0))
        return;
    TFloatPoint scale, shift;
    GetViewport(scale, shift);
    // A zero viewport scale would divide by zero in the conversion back to page pixels, so the
    // location stays unchanged.
    if (scale.X == 0 || scale.Y == 0)
        return;
    // On the canvas: the natural size centred on the location's centre, then back to page pixels.
    const TFloatRect canvas = GetAdjustedLocation();
    const TFloatPoint c = canvas.Center();
    const float cw = w * AScaleTo, ch = h * AScaleTo;
    const TFloatRect r{c.X - cw / 2, c.Y - ch / 2, c.X + cw / 2, c.Y + ch / 2};
    SetLocation({(r.Left - shift.X) / scale.X, (r.Top - shift.Y) / scale.Y, (r.Right - shift.X) / scale.X,
                 (r.Bottom - shift.Y) / scale.Y});
}

void TGR32_TextLayer::LocationDefault(int& AX, int& AY)
{
    // Without a page, a 500 x 500 page is assumed.
    const int pageW = Page() ? Page()->Width() : 500, pageH = Page() ? Page()->Height() : 500;
    TGR32_ImageLayer::LocationDefault(AX, AY);
    FText->SetFontHeight(float(pageH) / 2);
    UpdateLocation(1);
    const TFloatRect r = Location();
    const float w = std::fabs(r.Width()), h = std::fabs(r.Height());
    // The same factor k scales both sides, which keeps the natural proportions. Example: page
    // width 1000 and natural width 400 give k = 2, so the rectangle doubles around its centre to
    // 800 wide.
    if (w > 0) {
        const float k = 0.8f * float(pageW) / w;
        const TFloatPoint c = r.Center();
        SetLocation({c.X - w * k / 2, c.Y - h * k / 2, c.X + w * k / 2, c.Y + h * k / 2});
    }
}

void TGR32_TextLayer::Assign(const TGR32_CoreLayer* ASource)
{
    // All copied settings form one history step. The setters still apply their lock checks, while
    // FSaveProportions is copied directly and is not recorded.
    TGR32_HistoryChange change(FHistory);
    TGR32_ImageLayer::Assign(ASource);
    if (const auto* source = dynamic_cast<const TGR32_TextLayer*>(ASource)) {
        FText->Assign(source->FText.get());
        SetStretch(source->Stretch());
        SetManualStretchValue(source->ManualStretchValue());
        FSaveProportions = source->FSaveProportions;
        SetTag(source->Tag());
    }
    change.Commit();
}

void TGR32_TextLayer::GetUsesFile(TGR32_UsesFileList& AList) const
{
    TGR32_ImageLayer::GetUsesFile(AList);
    FText->GetUsesFile(AList);
}

void TGR32_TextLayer::DoRebuildImage()
{
    TGR32_ImageLayer::DoRebuildImage();
    TGR32_HistoryPause pause(FHistory);
    const bool enabled = FText->RebuildEnable();
    FText->SetRebuildEnable(false);
    const TFloatRect location = GetAdjustedLocation();
    // The image layer mirrors and turns the picture; the text is laid out upright in the normalised rectangle.
    const TFloatRect rect{0, 0, std::fabs(location.Width()), std::fabs(location.Height())};
    float w = rect.Width(), h = rect.Height(), fullW = w, fullH = h;
    if (FStretch) {
        FText->AdaptiveRect(rect, false);
        FText->CallSize(w, h, true);
        FText->FullSize(fullW, fullH, true);
    }
    // The bitmap takes the full size rounded to whole pixels, while the text is drawn into the
    // rectangle of its call size at the top left.
    const int iw = int(std::lround(fullW)), ih = int(std::lround(fullH));
    // The bitmap is cleared to the contour colour, or to the fill colour, with alpha zero, so the
    // edges blend toward the text's own colour.
    const TColor32 base = (FText->ContureEnable() ? FText->ContureColor() : FText->FillSolid()) & 0x00FFFFFFu;
    // An empty size or a failed allocation leaves no image. The text's rebuild setting is restored
    // on this path too, before returning.
    if (iw <= 0 || ih <= 0 || !FImage->SetSize(iw, ih, base)) {
        FImage->Delete();
        FText->SetRebuildEnable(enabled);
        return;
    }
    FText->Draw(*FImage, {0, 0, w, h});
    FText->SetRebuildEnable(enabled);
    FImage->CreateAlphaChannel();
    TGR32_SoftShadow& shadow = Shadow();
    const bool shadowEnabled = shadow.RebuildEnable();
    // Shadow notifications are off while it draws, so drawing cannot start a rebuild; afterwards
    // they return to their previous setting.
    shadow.SetRebuildEnable(false);
    shadow.Draw(*FImage, FSaveProportions);
    shadow.SetRebuildEnable(shadowEnabled);
}

void TGR32_TextLayer::TakeTextShadow()
{
    // When the text has a shadow of its own, it is copied over the layer's shadow.
    if (TGR32_SoftShadow* own = FText->Shadow())
        Shadow().Assign(own);
}

void TGR32_TextLayer::BeginLoadSonTags()
{
    // A file without "FSaveProportions" reads as false, wherever the tag would stand.
    FSaveProportions = false;
}

void TGR32_TextLayer::LoadSonTagsUnknown(TZelSonTag* ATag)
{
    const QString& name = ATag->Name();
    if (name == QLatin1String("Text"))
        FText->LoadSonTags(ATag);
    else if (name == QLatin1String("Stretch"))
        SetStretch(ATag->AsBool(true));
    else if (name == QLatin1String("ManualStretchValue"))
        SetManualStretchValue(float(StrToFloatAnySepDef(ATag->Value(), FManualStretchValue)));
    else if (name == QLatin1String("Tag"))
        SetTag(ATag->Value());
    else if (name == QLatin1String("FSaveProportions"))
        FSaveProportions = ATag->AsBool(false);
    else
        TGR32_ImageLayer::LoadSonTagsUnknown(ATag);
    // The copy runs after every tag, including those the base class reads, so whenever the text
    // has a shadow it replaces any layer shadow read earlier.
    TakeTextShadow();
}

void TGR32_TextLayer::SaveSonTagsUnknown(TZelSonTag* AParent) const
{
    TGR32_ImageLayer::SaveSonTagsUnknown(AParent);
    FText->SaveSonTags(AParent->CreateTag(QStringLiteral("Text")));
    // Stretch and FSaveProportions are written as 0 or 1 and read back with AsBool.
    AParent->AddInt(QStringLiteral("Stretch"), FStretch ? 1 : 0);
    AParent->AddSingle(QStringLiteral("ManualStretchValue"), FManualStretchValue);
    AParent->AddString(QStringLiteral("Tag"), FTag);
    AParent->AddInt(QStringLiteral("FSaveProportions"), FSaveProportions ? 1 : 0);
}
