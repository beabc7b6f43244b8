#pragma once

#include "GR32.h"
#include "TGR32_CoreFilter.h"

// Two colours: pixels whose grey is above Level take AColor, the others BColor; a partly transparent pixel moves
// toward its colour by its own opacity. Alpha is kept.
class TGR32_MonochromeFilter : public TGR32_CoreFilter
{
public:
    explicit TGR32_MonochromeFilter(TGR32_FilterCollection* AOwner = nullptr);

    QString ClassName() const override { return QStringLiteral("TGR32_MonochromeFilter"); }

    uint8_t Level() const { return FLevel; }
    void SetLevel(uint8_t AValue);
    TColor32 AColor() const { return FAColor; }
    void SetAColor(TColor32 AValue);
    TColor32 BColor() const { return FBColor; }
    void SetBColor(TColor32 AValue);

    void Assign(const TGR32_CoreFilter* ASource) override;
    void DoPaint(TBitmap32& ABuffer) override;
    bool RowLocal() const override { return true; }

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override;
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override;
    void RestoreProperties(const TGR32_HistoryNote& ANote) override;

private:
    uint8_t FLevel = 127;
    TColor32 FAColor = 0xFFFFFFFFu;
    TColor32 FBColor = 0xFF000000u;
};
