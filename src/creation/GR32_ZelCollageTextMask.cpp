/*
 * Builds the black-on-white picture of a text collage. CollageMaskCanvasSize picks a canvas that
 * is 1000 pixels on one side, with the format's proportion on the other. DrawCollageTextMask draws
 * the word with a TGR32_Text on that canvas. It takes the font height from the settings or derives
 * it from the canvas, shrinks it when Fit is on, and centres the measured block.
 */
#include "GR32_ZelCollageTextMask.h"

#include "TBitmap32.h"
#include "TGR32_Text.h"
#include "ZelValues.h"

#include <algorithm>
#include <cmath>

QSize CollageMaskCanvasSize(double AFormatWidth, double AFormatHeight, bool AOrientationZero)
{
    // The comparisons are negated so that NaN sizes are refused as well.
    if (!(AFormatWidth > 0) || !(AFormatHeight > 0) || !std::isfinite(AFormatWidth) || !std::isfinite(AFormatHeight))
        return {};
    // A 210×297 format gives 1000 × 297 / 210 = 1414.28, rounded to 1414: a canvas of 1000×1414
    // for orientation 0, otherwise 1414×1000. The result is clamped to 1 … 20000.
    const int other = std::clamp(RoundIntClamped(1000.0 * AFormatHeight / AFormatWidth, 1 << 30), 1, 20000);
    return AOrientationZero ? QSize(1000, other) : QSize(other, 1000);
}

QImage DrawCollageTextMask(const TCollageTextMask& ASettings, QSize ACanvas)
{
    if (ACanvas.isEmpty())
        return {};
    TBitmap32 canvas(ACanvas.width(), ACanvas.height(), 0xFFFFFFFF);
    TGR32_Text text;
    text.SetRebuildEnable(false);
    text.SetText(ASettings.Text.isEmpty() ? TCollageTextMask::DefaultText() : ASettings.Text);
    text.SetFontName(ASettings.FontName);
    text.SetFontStyle(uint8_t((ASettings.Bold ? tfsBold : 0) | (ASettings.Italic ? tfsItalic : 0)));
    text.SetFillMode(tfmSolid);
    text.SetFillSolid(0xFF000000);
    text.SetContureEnable(false);
    text.SetCoreAngle(ASettings.Angle);
    const int side = std::min(ACanvas.width(), ACanvas.height());
    // On a 1000×1414 canvas the smaller side is 1000, so the default height is 450, or 300 when
    // Portrait is set.
    int height = ASettings.FontHeight > 0 ? ASettings.FontHeight
                                          : RoundInt((ASettings.Portrait ? 0.3 : 0.45) * side);
    height = std::clamp(height, 1, TCollageTextMask::MaxFontHeight);
    text.SetFontHeight(float(height));
    float w = 0, h = 0;
    text.CallSize(w, h, true);
    const double room = 0.95;
    const auto fits = [&] { return w <= room * ACanvas.width() && h <= room * ACanvas.height(); };
    if (ASettings.Fit && !fits()) {
        // The largest height that fits, by halving: hinting makes the block's size only roughly proportional.
        int low = 1, high = height - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            text.SetFontHeight(float(middle));
            text.CallSize(w, h, true);
            if (fits())
                low = middle;
            else
                high = middle - 1;
        }
        text.SetFontHeight(float(low));
        text.CallSize(w, h, true);
        // A word too long even for the smallest height is narrowed instead.
        if (!fits() && w > 0) {
            // The text is narrowed horizontally only. At a width of 1200 on a 1000-wide canvas the
            // scale is 950 / 1200 × 0.99 ≈ 0.784.
            text.SetFontScale({float(room * ACanvas.width() / w * 0.99), 1});
            text.CallSize(w, h, true);
        }
    }
    // The block is centred on the canvas; the offsets turn negative when the block is larger than
    // the canvas, which can happen with Fit off.
    const float left = (ACanvas.width() - w) / 2, top = (ACanvas.height() - h) / 2;
    text.Draw(canvas, {left, top, left + w, top + h});
    return canvas.Image().convertToFormat(QImage::Format_ARGB32);
}
