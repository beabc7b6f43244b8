#pragma once

#include "TGR32_ImageLayer.h"

#include <memory>

class TGR32_Text;

// A styled text on a page, drawn into the image that the image layer places, mirrors and turns, with the layer's
// soft shadow. With Stretch on the text is fitted to the layer's rectangle.
class TGR32_TextLayer : public TGR32_ImageLayer
{
public:
    explicit TGR32_TextLayer(TGR32_LayerCollection* ACollection);
    ~TGR32_TextLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_TextLayer"); }

    TGR32_Text& Text() const { return *FText; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool AValue);
    const QString& Tag() const { return FTag; }
    void SetTag(const QString& AValue);
    float ManualStretchValue() const { return FManualStretchValue; }
    // Taken only in the open interval 0 .. 64.
    void SetManualStretchValue(float AValue);
    bool SaveProportions() const { return FSaveProportions; }
    void SetSaveProportions(bool AValue) { FSaveProportions = AValue; }

    // While stretching: the location becomes the text's natural size times AScaleTo, centred where it was.
    void UpdateLocation(float AScaleTo);
    // The base placement, a font height of half the page, the natural size, then a width of 0.8 of the page.
    void LocationDefault(int& AX, int& AY) override;
    void Assign(const TGR32_CoreLayer* ASource) override;
    void GetUsesFile(TGR32_UsesFileList& AList) const override;

    void HistoryEventText(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

protected:
    void DoRebuildImage() override;
    void BeginLoadSonTags() override;
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    virtual void ChangeStretch(bool AValue);
    virtual void ChangeTag(const QString& AValue);
    virtual void ChangeManualStretchValue(float AValue);

private:
    void RecordText(const QString& AProperty, const TGR32_HistoryValue& ANew, const TGR32_HistoryValue& AOld);
    void TakeTextShadow();

    std::unique_ptr<TGR32_Text> FText;
    bool FStretch = true;
    QString FTag;
    float FManualStretchValue = 1.0f;
    bool FSaveProportions = true;
};
