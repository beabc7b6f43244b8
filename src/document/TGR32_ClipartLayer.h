#pragma once

#include "TGR32_ImageLayer.h"

#include <QHash>
#include <QImage>

// File name → decoded clipart, shared by the clipart layers of the pages a project renders previews of.
using TGR32_CachedImageList = QHash<QString, QImage>;

// A clipart picture placed on the page, optionally cut by a mask picture, with the layer's shadow.
class TGR32_ClipartLayer : public TGR32_ImageLayer
{
public:
    explicit TGR32_ClipartLayer(TGR32_LayerCollection* ACollection);
    ~TGR32_ClipartLayer() override;
    QString ClassName() const override { return QStringLiteral("TGR32_ClipartLayer"); }

    TGR32_Bitmap& Picture() const { return *FPicture; }
    bool MaskEnable() const { return FMaskEnable; }
    void SetMaskEnable(bool AValue);
    TGR32_Bitmap& Mask() const { return *FMask; }

    using TGR32_CoreLayer::LocationDefault;
    void LocationDefault(int& AX, int& AY) override;
    void GetUsesFile(TGR32_UsesFileList& AList) const override;
    // The picture and mask pixels (the layer's own image is made from them on the next rebuild).
    void DropImages() override;

    void HistoryEventClipart(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

    // Lent by the project while page previews render (not owned); null otherwise.
    TGR32_CachedImageList* CachedImageList = nullptr;

protected:
    void DoRebuildImage() override;
    virtual void ChangeMaskEnable(bool AValue);
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;

private:
    void BitmapChanged();

    std::unique_ptr<TGR32_Bitmap> FPicture;
    bool FMaskEnable = true;
    std::unique_ptr<TGR32_Bitmap> FMask;
};
