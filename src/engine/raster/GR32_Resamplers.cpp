/*
 * Implements the filter kernels as functions of the distance from a sample, name-based factories
 * for kernels and resamplers, and the resamplers themselves. A stretch first turns the two
 * rectangles into a 64-bit TStretchGeometry with a destination clip, then calls the virtual
 * DoResample or DoResampleRows. The nearest resampler maps each clip index to one source index.
 * The linear, draft and kernel resamplers build one weight table per axis and hand both to
 * SeparableResample. Point sampling goes to the core point samplers, always with the resampler's
 * own pixel-access mode.
 */
#include "GR32_Resamplers.h"

#include "GR32_Blend.h"
#include "GR32_ResampleCore.h"
#include "TBitmap32.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace GR32Resample;

// ---------------------------------------------------------------------------------------------------------------
// Kernels.

double TLinearKernel::Filter(double AX) const
{
    // A tent of support 1, so each destination pixel mixes at most two source pixels per axis; for
    // example, Filter(0.25) gives 0.75.
    const double x = std::abs(AX);
    return x < 1 ? 1 - x : 0;
}

double TCubicKernel::Filter(double AX) const
{
    // With a = -0.5 the cubic is zero at distances 1 and 2 and dips negative between them;
    // Filter(1.5) gives -0.0625, which sharpens edges.
    constexpr double a = -0.5;
    const double x = std::abs(AX);
    if (x < 1)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

double TLanczosKernel::Filter(double AX) const
{
    constexpr double lobes = 3;
    const double x = std::abs(AX);
    // At zero the formula below would divide 0 by 0; the limit of both sincs there is 1.
    if (x < 1e-9)
        return 1;
    // Three lobes: every weight beyond distance 3 is zero, so a tap run spans up to six source
    // pixels per axis when enlarging.
    if (x >= lobes)
        return 0;
    // sinc(x) sinc(x / 3) = 3 sin(pi x) sin(pi x / 3) / (pi x)^2
    const double px = std::numbers::pi * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

namespace {
// The Mitchell-Netravali family of cubics with parameters B and C.
double BCCubic(double AX, double B, double C)
{
    const double x = std::abs(AX);
    // At x = 0 this gives (6 - 2B) / 6, which is 0.889 for the Mitchell parameters and 0.667 for
    // the spline.
    if (x < 1)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
    if (x < 2)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
    return 0;
}
} // namespace

double TMitchellKernel::Filter(double AX) const
{
    // B = C = 1/3, a compromise between blurring and ringing.
    return BCCubic(AX, 1.0 / 3, 1.0 / 3);
}

double TSplineKernel::Filter(double AX) const
{
    // B = 1, C = 0 gives weights 2/3 at 0 and 1/6 at 1 and never goes negative, so it blurs and
    // cannot overshoot.
    return BCCubic(AX, 1, 0);
}

double THermiteKernel::Filter(double AX) const
{
    const double x = std::abs(AX);
    // A cubic easing from 1 at 0 to 0 at 1 with a flat slope at both ends; Filter(0.5) gives 0.5.
    return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
}

double TGaussianKernel::Filter(double AX) const
{
    const double x = std::abs(AX);
    // The curve is cut to zero at Width(); at x = FSigma it is exp(-0.5), about 0.607.
    return x < Width() ? std::exp(-x * x / (2 * FSigma * FSigma)) : 0;
}

namespace {

// One factory entry: the exact name matched by CreateByName and a function that builds a fresh
// default instance.
template <class T>
struct TRegistryEntry {
    const char* Name;
    std::unique_ptr<T> (*Create)();
};

// Each instantiation is a separate function, and its address fills a table entry.
template <class TBase, class TClass>
std::unique_ptr<TBase> Make()
{
    return std::make_unique<TClass>();
}

// The order here is the order RegisteredKernels returns.
const TRegistryEntry<TCustomKernel> KKernels[] = {
    {"TBoxKernel", &Make<TCustomKernel, TBoxKernel>},
    {"TLinearKernel", &Make<TCustomKernel, TLinearKernel>},
    {"TCubicKernel", &Make<TCustomKernel, TCubicKernel>},
    {"TLanczosKernel", &Make<TCustomKernel, TLanczosKernel>},
    {"TMitchellKernel", &Make<TCustomKernel, TMitchellKernel>},
    {"TSplineKernel", &Make<TCustomKernel, TSplineKernel>},
    {"THermiteKernel", &Make<TCustomKernel, THermiteKernel>},
    {"TGaussianKernel", &Make<TCustomKernel, TGaussianKernel>},
};

const TRegistryEntry<TCustomResampler> KResamplers[] = {
    {"TNearestResampler", &Make<TCustomResampler, TNearestResampler>},
    {"TLinearResampler", &Make<TCustomResampler, TLinearResampler>},
    {"TDraftResampler", &Make<TCustomResampler, TDraftResampler>},
    {"TKernelResampler", &Make<TCustomResampler, TKernelResampler>},
};

template <class T, size_t N>
std::unique_ptr<T> CreateFrom(const TRegistryEntry<T> (&AEntries)[N], const QString& AName)
{
    // Linear search with an exact, case-sensitive match; an unknown name yields nullptr.
    for (const auto& entry : AEntries)
        if (AName == QLatin1String(entry.Name))
            return entry.Create();
    return nullptr;
}

template <class T, size_t N>
QStringList NamesOf(const TRegistryEntry<T> (&AEntries)[N])
{
    QStringList names;
    for (const auto& entry : AEntries)
        names << QString::fromLatin1(entry.Name);
    return names;
}

} // namespace

std::unique_ptr<TCustomKernel> TCustomKernel::CreateByName(const QString& AName)
{
    // The result is null for an unknown name, so callers must check it before use.
    return CreateFrom(KKernels, AName);
}

QStringList TCustomKernel::RegisteredKernels()
{
    return NamesOf(KKernels);
}

// ---------------------------------------------------------------------------------------------------------------
// Resamplers.

std::unique_ptr<TCustomResampler> TCustomResampler::CreateByName(const QString& AName)
{
    return CreateFrom(KResamplers, AName);
}

QStringList TCustomResampler::RegisteredResamplers()
{
    return NamesOf(KResamplers);
}

namespace {

// The geometry of a stretch of ASrcRect over ADstRect of ADest; false when nothing is drawn.
bool StretchGeometry(const TBitmap32& ADest, const QRect& ADstRect, const QRect& ASrcRect, TStretchGeometry& g)
{
    // QRect keeps inclusive corners; sizes in 64 bits cannot overflow however far out the rectangles lie.
    g.DstX = ADstRect.left();
    g.DstY = ADstRect.top();
    // Inclusive corners: right = left - 1 gives width 0, and an inverted rectangle gives a
    // negative width; both are refused below.
    g.DstW = qint64(ADstRect.right()) - ADstRect.left() + 1;
    g.DstH = qint64(ADstRect.bottom()) - ADstRect.top() + 1;
    g.SrcX = ASrcRect.left();
    g.SrcY = ASrcRect.top();
    g.SrcW = qint64(ASrcRect.right()) - ASrcRect.left() + 1;
    g.SrcH = qint64(ASrcRect.bottom()) - ASrcRect.top() + 1;
    if (g.DstW <= 0 || g.DstH <= 0 || g.SrcW <= 0 || g.SrcH <= 0)
        return false;
    // The clip is the destination rectangle cut to the bitmap. For DstX = -5, DstW = 20 and a
    // bitmap 10 wide, left is 0, right is min(15, 10) = 10, and ClipW is 10.
    const qint64 left = std::max<qint64>(g.DstX, 0), right = std::min<qint64>(g.DstX + g.DstW, ADest.Width());
    const qint64 top = std::max<qint64>(g.DstY, 0), bottom = std::min<qint64>(g.DstY + g.DstH, ADest.Height());
    if (right <= left || bottom <= top)
        return false;
    // The clip lies within [0, Width()] and [0, Height()], so these narrowings to int cannot lose
    // bits.
    g.ClipX = int(left);
    g.ClipY = int(top);
    g.ClipW = int(right - left);
    g.ClipH = int(bottom - top);
    return true;
}

} // namespace

void TCustomResampler::Resample(TBitmap32& ADest, const QRect& ADstRect, const TBitmap32& ASource,
                                const QRect& ASrcRect) const
{
    TStretchGeometry g;
    // Nothing visible or nothing to read leaves ADest untouched.
    if (ADest.Empty() || ASource.Empty() || !StretchGeometry(ADest, ADstRect, ASrcRect, g))
        return;
    // Drawing a bitmap onto itself would otherwise read pixels this same pass has already
    // replaced.
    if (&ADest == &ASource) {
        // Reading rows already written would smear: read from a copy (it shares the pixels until ADest is written).
        const TBitmap32 copy(ASource);
        DoResample(ADest, g, copy);
        return;
    }
    DoResample(ADest, g, ASource);
}

bool TCustomResampler::Resample(TBitmap32& ADest, const QRect& ADstRect, TResampleRows& ASource,
                                const TResampleDraw& ADraw, const QRect& ASrcRect) const
{
    TStretchGeometry g;
    // This returns true when there is nothing to draw, so false from here always comes from
    // DoResampleRows.
    if (ADest.Empty() || ASource.Width() <= 0 || ASource.Height() <= 0 ||
        !StretchGeometry(ADest, ADstRect, ASrcRect, g))
        return true;
    return DoResampleRows(ADest, g, ASource, ADraw);
}

bool TCustomResampler::DoResampleRows(TBitmap32&, const TStretchGeometry&, TResampleRows&, const TResampleDraw&) const
{
    // A resampler without a row-by-row path reports failure rather than drawing nothing silently.
    return false;
}

void TCustomResampler::GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                                     TColor32* AOut) const
{
    // Each position is computed from k rather than accumulated, so rounding error does not build
    // up along the line.
    for (int k = 0; k < ACount; ++k)
        AOut[k] = GetSampleFloat(ASource, AX + k * ADx, AY + k * ADy);
}

// Nearest.

TColor32 TNearestResampler::GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const
{
    return SampleNearest(ASource, AX, AY, PixelAccessMode());
}

void TNearestResampler::GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy,
                                      int ACount, TColor32* AOut) const
{
    const TPixelAccessMode mode = PixelAccessMode();
    // The mode is read once for the whole line, not once per sample.
    for (int k = 0; k < ACount; ++k)
        AOut[k] = SampleNearest(ASource, AX + k * ADx, AY + k * ADy, mode);
}

void TNearestResampler::DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const
{
    const TStretchGeometry& g = AGeometry;
    const TPixelAccessMode mode = PixelAccessMode();
    // Destination index d (centre d + 0.5) takes source index floor((d + 0.5) s) of the window, s = SrcW / DstW,
    // computed exactly as floor((2d + 1) SrcW / (2 DstW)).
    std::vector<int> cols(static_cast<size_t>(g.ClipW)), rows(static_cast<size_t>(g.ClipH));
    // For DstW = 4, SrcW = 2 and SrcX = 0, destination indices 0..3 give floor(2/8), floor(6/8),
    // floor(10/8) and floor(14/8), which is source 0, 0, 1, 1.
    for (int c = 0; c < g.ClipW; ++c) {
        // d is measured from the unclipped destination rectangle, so clipping never shifts which
        // source pixel a destination pixel takes.
        const qint64 d = g.ClipX + c - g.DstX;
        cols[size_t(c)] = MapIndex(g.SrcX + MulDivFloor(2 * d + 1, g.SrcW, 2 * g.DstW), ASource.Width(), mode);
    }
    for (int r = 0; r < g.ClipH; ++r) {
        const qint64 d = g.ClipY + r - g.DstY;
        rows[size_t(r)] = MapIndex(g.SrcY + MulDivFloor(2 * d + 1, g.SrcH, 2 * g.DstH), ASource.Height(), mode);
    }
    std::vector<TColor32> line(static_cast<size_t>(g.ClipW));
    for (int r = 0; r < g.ClipH; ++r) {
        // Under pamTransparentEdge a row outside the source maps to -1, and the whole line becomes
        // transparent.
        if (rows[size_t(r)] < 0) {
            std::fill(line.begin(), line.end(), 0);
        } else {
            const TColor32* src = ASource.ScanLine(rows[size_t(r)]);
            for (int c = 0; c < g.ClipW; ++c)
                line[size_t(c)] = cols[size_t(c)] < 0 ? 0 : src[cols[size_t(c)]];
        }
        // One line buffer is reused for every row and combined with the source's own draw
        // settings.
        CombineLine(line.data(), ADest.ScanLine(g.ClipY + r) + g.ClipX, g.ClipW, ASource.DrawMode(),
                    ASource.CombineMode(), ASource.MasterAlpha());
    }
}

// Linear.

namespace {

// One shared, stateless linear kernel, used by both the linear and the draft resamplers.
const TLinearKernel KLinearKernel;

void KernelStretch(TBitmap32& ADest, const TStretchGeometry& g, const TBitmap32& ASource, const TCustomKernel& AKernel,
                   TPixelAccessMode AMode)
{
    // The clip's offset inside the destination rectangle makes the table cover only the visible
    // columns, while positions stay relative to the full rectangle.
    const TAxisWeights x = BuildKernelWeights(AKernel, g.DstW, g.ClipX - g.DstX, g.ClipW, g.SrcX, g.SrcW);
    const TAxisWeights y = BuildKernelWeights(AKernel, g.DstH, g.ClipY - g.DstY, g.ClipH, g.SrcY, g.SrcH);
    SeparableResample(ADest, g, ASource, x, y, AMode);
}

// Rows read in order cannot wrap round to the top.
bool KernelStretch(TBitmap32& ADest, const TStretchGeometry& g, TResampleRows& ASource, const TResampleDraw& ADraw,
                   const TCustomKernel& AKernel, TPixelAccessMode AMode)
{
    if (AMode == pamWrap)
        return false;
    const TAxisWeights x = BuildKernelWeights(AKernel, g.DstW, g.ClipX - g.DstX, g.ClipW, g.SrcX, g.SrcW);
    const TAxisWeights y = BuildKernelWeights(AKernel, g.DstH, g.ClipY - g.DstY, g.ClipH, g.SrcY, g.SrcH);
    // A false from the row source, meaning a row could not be given, is passed straight up to the
    // caller.
    return SeparableResample(ADest, g, ASource, ADraw, x, y, AMode);
}

} // namespace

TColor32 TLinearResampler::GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const
{
    return SampleBilinear(ASource, AX, AY, PixelAccessMode());
}

void TLinearResampler::GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                                     TColor32* AOut) const
{
    SampleBilinearLine(ASource, AX, AY, ADx, ADy, ACount, AOut, PixelAccessMode());
}

void TLinearResampler::DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const
{
    KernelStretch(ADest, AGeometry, ASource, KLinearKernel, PixelAccessMode());
}

bool TLinearResampler::DoResampleRows(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                                      const TResampleDraw& ADraw) const
{
    return KernelStretch(ADest, AGeometry, ASource, ADraw, KLinearKernel, PixelAccessMode());
}

// Draft.

namespace {

TAxisWeights DraftAxis(qint64 ADstLen, qint64 AClipFirst, int AClipCount, qint64 ASrcPos, qint64 ASrcLen)
{
    // Each axis chooses on its own. Shrinking uses block averages: SrcLen 10 onto DstLen 4
    // averages source [0, 2) for index 0 and [2, 5) for index 1. An equal or larger destination
    // uses linear weights.
    return ASrcLen > ADstLen ? BuildBlockWeights(ADstLen, AClipFirst, AClipCount, ASrcPos, ASrcLen)
                             : BuildKernelWeights(KLinearKernel, ADstLen, AClipFirst, AClipCount, ASrcPos, ASrcLen);
}

} // namespace

TColor32 TDraftResampler::GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const
{
    return SampleBilinear(ASource, AX, AY, PixelAccessMode());
}

void TDraftResampler::GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                                    TColor32* AOut) const
{
    SampleBilinearLine(ASource, AX, AY, ADx, ADy, ACount, AOut, PixelAccessMode());
}

void TDraftResampler::DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const
{
    const TStretchGeometry& g = AGeometry;
    const TAxisWeights x = DraftAxis(g.DstW, g.ClipX - g.DstX, g.ClipW, g.SrcX, g.SrcW);
    const TAxisWeights y = DraftAxis(g.DstH, g.ClipY - g.DstY, g.ClipH, g.SrcY, g.SrcH);
    SeparableResample(ADest, g, ASource, x, y, PixelAccessMode());
}

bool TDraftResampler::DoResampleRows(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                                     const TResampleDraw& ADraw) const
{
    // As in KernelStretch, a source read row by row cannot serve wrapped rows, so the draw is
    // refused.
    if (PixelAccessMode() == pamWrap)
        return false;
    const TStretchGeometry& g = AGeometry;
    const TAxisWeights x = DraftAxis(g.DstW, g.ClipX - g.DstX, g.ClipW, g.SrcX, g.SrcW);
    const TAxisWeights y = DraftAxis(g.DstH, g.ClipY - g.DstY, g.ClipH, g.SrcY, g.SrcH);
    return SeparableResample(ADest, g, ASource, ADraw, x, y, PixelAccessMode());
}

// Kernel.

TKernelResampler::TKernelResampler() : FKernel(std::make_unique<TBoxKernel>()) {}

// The kernel is cloned, so a copy can change its own kernel without affecting the original.
TKernelResampler::TKernelResampler(const TKernelResampler& AOther)
    : TCustomResampler(AOther), FKernel(AOther.FKernel->Clone())
{
}

TKernelResampler& TKernelResampler::operator=(const TKernelResampler& AOther)
{
    // Without this check, self-assignment would replace FKernel with a clone of itself.
    if (this != &AOther) {
        TCustomResampler::operator=(AOther);
        FKernel = AOther.FKernel->Clone();
    }
    return *this;
}

void TKernelResampler::SetKernel(std::unique_ptr<TCustomKernel> AKernel)
{
    // A null argument falls back to a box kernel, so FKernel stays non-null for the methods below
    // that dereference it.
    FKernel = AKernel ? std::move(AKernel) : std::make_unique<TBoxKernel>();
}

TColor32 TKernelResampler::GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const
{
    return SampleKernel(ASource, AX, AY, *FKernel, PixelAccessMode());
}

void TKernelResampler::GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                                     TColor32* AOut) const
{
    const TPixelAccessMode mode = PixelAccessMode();
    // There is no kernel line path: each position is a full SampleKernel call, with its own edge
    // handling.
    for (int k = 0; k < ACount; ++k)
        AOut[k] = SampleKernel(ASource, AX + k * ADx, AY + k * ADy, *FKernel, mode);
}

void TKernelResampler::DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const
{
    // The same separable path as the linear resampler, but using whichever kernel is currently
    // set.
    KernelStretch(ADest, AGeometry, ASource, *FKernel, PixelAccessMode());
}

bool TKernelResampler::DoResampleRows(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                                      const TResampleDraw& ADraw) const
{
    return KernelStretch(ADest, AGeometry, ASource, ADraw, *FKernel, PixelAccessMode());
}
