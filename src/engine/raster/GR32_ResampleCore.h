#pragma once

// The machinery behind the resamplers: pixel-access mapping, the per-axis weight tables, the separable
// (horizontal, then vertical) filter and the point samplers. Internal to the raster layer; use the resampler
// classes of GR32_Resamplers.h.

#include "GR32.h"

#include <QtGlobal>

#include <vector>

class TBitmap32;
class TCustomKernel;

// A source of a stretched draw that is not a bitmap held whole: a picture decoded as its rows are needed. The
// separable resample reads each row it needs once, in order from the top but for a few rows back (a filter's first
// taps), after telling the columns it reads.
class TResampleRows
{
public:
    virtual ~TResampleRows() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The columns [AFirst, AEnd) of the rows read (0 <= AFirst < AEnd <= Width()); called once, before Row.
    virtual void ReadColumns(int AFirst, int AEnd) = 0;
    // Row AY (0 <= AY < Height()): Width() pixels, of which those in the columns told are valid; null when the row
    // cannot be given (a decoding error, or a row too far back).
    virtual const TColor32* Row(int AY) = 0;
};

// How a stretched source is put on the destination (a bitmap's draw settings).
struct TResampleDraw {
    TDrawMode DrawMode = dmOpaque;
    TCombineMode CombineMode = cmBlend;
    uint8_t MasterAlpha = 255;
};

// Where a stretched draw goes. The destination rectangle and the source window are kept in 64 bits so that
// rectangles far outside the bitmaps cannot overflow; the clip is the part of the destination rectangle inside the
// destination bitmap.
struct TStretchGeometry {
    qint64 DstX = 0, DstY = 0, DstW = 0, DstH = 0;
    qint64 SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
    int ClipX = 0, ClipY = 0, ClipW = 0, ClipH = 0;
};

namespace GR32Resample {

// The source index read for the index AIndex of a row or column ALength long (ALength > 0): itself inside; outside,
// the nearest edge (pamSafe, pamUnsafe), the index wrapped around (pamWrap), or -1 for "transparent"
// (pamTransparentEdge).
inline int MapIndex(qint64 AIndex, int ALength, TPixelAccessMode AMode)
{
    if (AIndex >= 0 && AIndex < ALength)
        return int(AIndex);
    switch (AMode) {
    case pamWrap: {
        const qint64 m = AIndex % ALength;
        return int(m < 0 ? m + ALength : m);
    }
    case pamTransparentEdge: return -1;
    default: return AIndex < 0 ? 0 : ALength - 1;
    }
}

// floor(A * B / C) for A, B >= 0 and C > 0, without overflow.
qint64 MulDivFloor(qint64 A, qint64 B, qint64 C);

// The filter of one axis: for each destination index shown (the clip), the run of source indices that contribute and
// their normalised weights. Source indices are "virtual": they may lie outside the bitmap, where the pixel-access
// mode decides what is read. Indices are stored relative to First so the filter can run over a row buffer that holds
// exactly [First, First + Span).
struct TAxisWeights {
    qint64 First = 0;
    int Span = 0;
    int MaxTaps = 0;
    std::vector<int> Start;  // per destination index of the clip: first contributing source index - First
    std::vector<int> Taps;   // number of contributing source indices
    std::vector<int> Offset; // where its weights begin in Weights
    std::vector<float> Weights;
    bool Valid() const { return Span > 0; }
};

// Source windows wider than this are refused (nothing is drawn) rather than exhausting memory.
inline constexpr qint64 KMaxSpan = qint64(1) << 22;

// The one weight builder of every kernel. ADstLen destination pixels show the source window [ASrcPos, ASrcPos +
// ASrcLen); weights are built for the destination indices AClipFirst .. AClipFirst + AClipCount - 1.
TAxisWeights BuildKernelWeights(const TCustomKernel& AKernel, qint64 ADstLen, qint64 AClipFirst, int AClipCount,
                                qint64 ASrcPos, qint64 ASrcLen);
// Plain block averages for shrinking fast: destination index d averages the whole source pixels
// [floor(d s), floor((d + 1) s)) of the window, s = ASrcLen / ADstLen, at least one pixel.
TAxisWeights BuildBlockWeights(qint64 ADstLen, qint64 AClipFirst, int AClipCount, qint64 ASrcPos, qint64 ASrcLen);

// Filters the source through the two tables into the clip of the destination and combines the result the way ASource
// is drawn. AX holds the clip's columns, AY its rows. ADest must not share pixels with ASource.
void SeparableResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource,
                       const TAxisWeights& AX, const TAxisWeights& AY, TPixelAccessMode AMode);
// The same from a source given row by row (TResampleRows), drawn with ADraw; false when the source failed to give a
// row (the rows of the clip from there on are left as they were).
bool SeparableResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                       const TResampleDraw& ADraw, const TAxisWeights& AX, const TAxisWeights& AY,
                       TPixelAccessMode AMode);

// Point samples at the continuous position (AX, AY) (pixel centres at +0.5).
TColor32 SampleNearest(const TBitmap32& ASource, double AX, double AY, TPixelAccessMode AMode);
TColor32 SampleBilinear(const TBitmap32& ASource, double AX, double AY, TPixelAccessMode AMode);
// ACount bilinear samples along a line: AOut[k] = SampleBilinear(ASource, AX + k * ADx, AY + k * ADy, AMode), bit for
// bit, with the positions whose four pixels all lie inside the source done without the per-call edge handling.
void SampleBilinearLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                        TColor32* AOut, TPixelAccessMode AMode);
TColor32 SampleKernel(const TBitmap32& ASource, double AX, double AY, const TCustomKernel& AKernel,
                      TPixelAccessMode AMode);

} // namespace GR32Resample
