#pragma once

#include "GR32.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class TBitmap32;
struct TStretchGeometry;
class TResampleRows;
struct TResampleDraw;

// Resampling kernels and resamplers.
//
// Coordinates. Source positions are continuous: pixel (i, j) covers [i, i + 1) x [j, j + 1) and its centre is
// (i + 0.5, j + 0.5). A stretched draw maps the centre of each destination pixel into the source window; a
// transformed draw maps it back through the inverse transformation. Either way the resampler is asked for the
// colour at a source position, or, for a stretch, for a whole block of pixels at once.
//
// Colour is filtered alpha-weighted (premultiplied), so transparent pixels, whatever colour they carry, do not bleed
// into their neighbours; results are converted back to non-premultiplied pixels.
//
// The class names are written in settings files and restored with CreateByName.

// ---------------------------------------------------------------------------------------------------------------
// Kernels: symmetric filter functions of the distance (in source pixels, at scale 1) from a sample point.

class TCustomKernel
{
public:
    virtual ~TCustomKernel() = default;

    virtual QString ClassName() const = 0;
    // The kernel's value at distance AX.
    virtual double Filter(double AX) const = 0;
    // The support radius: Filter is zero for |AX| >= Width().
    virtual double Width() const = 0;
    virtual std::unique_ptr<TCustomKernel> Clone() const = 0;

    // A new kernel of the named class; null for an unknown name.
    static std::unique_ptr<TCustomKernel> CreateByName(const QString& AName);
    static QStringList RegisteredKernels();
};

// 1 on [-0.5, 0.5), 0 elsewhere: nearest neighbour when enlarging, block averaging when shrinking.
class TBoxKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("TBoxKernel"); }
    double Filter(double AX) const override { return AX >= -0.5 && AX < 0.5 ? 1.0 : 0.0; }
    double Width() const override { return 0.5; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TBoxKernel>(*this); }
};

// The triangle 1 - |x|: bilinear interpolation.
class TLinearKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("TLinearKernel"); }
    double Filter(double AX) const override;
    double Width() const override { return 1.0; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TLinearKernel>(*this); }
};

// The Keys cubic with a = -0.5 (Catmull-Rom): interpolating, sharp, slight ringing.
//   |x| < 1:      (a + 2)|x|^3 - (a + 3)|x|^2 + 1
//   1 <= |x| < 2: a|x|^3 - 5a|x|^2 + 8a|x| - 4a
class TCubicKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("TCubicKernel"); }
    double Filter(double AX) const override;
    double Width() const override { return 2.0; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TCubicKernel>(*this); }
};

// Windowed sinc with three lobes: sinc(x) sinc(x / 3) for |x| < 3.
class TLanczosKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("TLanczosKernel"); }
    double Filter(double AX) const override;
    double Width() const override { return 3.0; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TLanczosKernel>(*this); }
};

// The Mitchell-Netravali cubic with B = C = 1/3: a little soft, hardly any ringing.
class TMitchellKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("TMitchellKernel"); }
    double Filter(double AX) const override;
    double Width() const override { return 2.0; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TMitchellKernel>(*this); }
};

// The cubic B-spline (B = 1, C = 0): smooth, blurs even at scale 1.
class TSplineKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("TSplineKernel"); }
    double Filter(double AX) const override;
    double Width() const override { return 2.0; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TSplineKernel>(*this); }
};

// The Hermite smoothstep 2|x|^3 - 3|x|^2 + 1 on |x| < 1: like linear with softened joins.
class THermiteKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("THermiteKernel"); }
    double Filter(double AX) const override;
    double Width() const override { return 1.0; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<THermiteKernel>(*this); }
};

// exp(-x^2 / (2 sigma^2)), cut at |x| = 2 (4 sigma with the default sigma of 0.5).
class TGaussianKernel : public TCustomKernel
{
public:
    QString ClassName() const override { return QStringLiteral("TGaussianKernel"); }
    double Filter(double AX) const override;
    double Width() const override { return 2.0; }
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<TGaussianKernel>(*this); }

    double Sigma() const { return FSigma; }
    void SetSigma(double AValue) { FSigma = AValue > 0.05 ? AValue : 0.05; }

private:
    double FSigma = 0.5;
};

// ---------------------------------------------------------------------------------------------------------------
// Resamplers.

class TCustomResampler
{
public:
    virtual ~TCustomResampler() = default;

    virtual QString ClassName() const = 0;
    // A new resampler of the same class with the same settings (pixel access, kernel).
    virtual std::unique_ptr<TCustomResampler> Clone() const = 0;

    // What is read outside the source bitmap. pamUnsafe is treated as pamSafe: the checks cost next to nothing.
    TPixelAccessMode PixelAccessMode() const { return FPixelAccessMode; }
    void SetPixelAccessMode(TPixelAccessMode AValue) { FPixelAccessMode = AValue; }

    // Stretch entry (used by TBitmap32::Draw with two rectangles): draws ASrcRect of ASource stretched over ADstRect
    // of ADest, writing only inside ADest, and puts the pixels on ADest the way ASource is drawn (its draw mode,
    // combine mode and master alpha). ASrcRect may reach outside ASource; what is read there follows
    // PixelAccessMode(). Pixels of ASource next to ASrcRect are read where the filter reaches them. Empty or
    // inverted rectangles draw nothing. ADest may be ASource: the pixels are then read from a copy.
    void Resample(TBitmap32& ADest, const QRect& ADstRect, const TBitmap32& ASource, const QRect& ASrcRect) const;
    // The same from a source of AWidth x AHeight pixels given row by row (see TResampleRows), put on ADest as ADraw
    // says; the pixels are those Resample gives for a bitmap of the same rows. False when this resampler does not
    // read rows in order (the nearest one) or the source failed to give a row: the caller draws from the whole
    // picture then.
    bool Resample(TBitmap32& ADest, const QRect& ADstRect, TResampleRows& ASource, const TResampleDraw& ADraw,
                  const QRect& ASrcRect) const;

    // Point-sampling entry (used by TBitmap32::Transform): the colour of ASource at the continuous position
    // (AX, AY), the kernel unscaled around it. Right for turns and enlargements; strong reductions through points
    // alias, as with any point sampler (reduce with a stretched draw first).
    virtual TColor32 GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const = 0;
    // ACount samples along a line: AOut[k] = GetSampleFloat(ASource, AX + k ADx, AY + k ADy). Transform calls it
    // once per destination row; the resamplers override it to keep the per-pixel work inline.
    virtual void GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                               TColor32* AOut) const;
    // How far around a sample point (in source pixels) GetSampleFloat reads; a transformed draw with
    // pamTransparentEdge covers that much more so that edges fade out instead of being cut.
    virtual double SampleRadius() const = 0;

    // A new resampler of the named class (with pamSafe, and a TBoxKernel for the kernel resampler); null for an
    // unknown name.
    static std::unique_ptr<TCustomResampler> CreateByName(const QString& AName);
    static QStringList RegisteredResamplers();

protected:
    TCustomResampler() = default;
    TCustomResampler(const TCustomResampler&) = default;
    TCustomResampler& operator=(const TCustomResampler&) = default;

    // The stretch proper, called by Resample with non-empty rectangles and a non-empty clip: fills the clip's rows
    // and combines them into ADest the way ASource is drawn.
    virtual void DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const = 0;
    // The same from rows; false when not done (see Resample). The separable resamplers read rows.
    virtual bool DoResampleRows(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                                const TResampleDraw& ADraw) const;

private:
    TPixelAccessMode FPixelAccessMode = pamSafe;
};

// Each destination pixel takes the source pixel under its centre.
class TNearestResampler : public TCustomResampler
{
public:
    QString ClassName() const override { return QStringLiteral("TNearestResampler"); }
    std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(*this); }
    TColor32 GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const override;
    void GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                       TColor32* AOut) const override;
    double SampleRadius() const override { return 0; }

protected:
    void DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const override;
};

// Bilinear when enlarging; when shrinking, the triangle filter stretched over the reduction, so every source pixel
// counts.
class TLinearResampler : public TCustomResampler
{
public:
    QString ClassName() const override { return QStringLiteral("TLinearResampler"); }
    std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TLinearResampler>(*this); }
    TColor32 GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const override;
    void GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                       TColor32* AOut) const override;
    double SampleRadius() const override { return 0.5; }

protected:
    void DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const override;
    bool DoResampleRows(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                        const TResampleDraw& ADraw) const override;
};

// The fast one: on an axis that shrinks, each destination pixel is the plain average of the block of whole source
// pixels it covers; on an axis that grows, linear interpolation. Point samples are bilinear.
class TDraftResampler : public TCustomResampler
{
public:
    QString ClassName() const override { return QStringLiteral("TDraftResampler"); }
    std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TDraftResampler>(*this); }
    TColor32 GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const override;
    void GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                       TColor32* AOut) const override;
    double SampleRadius() const override { return 0.5; }

protected:
    void DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const override;
    bool DoResampleRows(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                        const TResampleDraw& ADraw) const override;
};

// Filters with a kernel (a TBoxKernel until another is set), stretched over the reduction when shrinking.
class TKernelResampler : public TCustomResampler
{
public:
    TKernelResampler();
    TKernelResampler(const TKernelResampler& AOther);
    TKernelResampler& operator=(const TKernelResampler& AOther);

    QString ClassName() const override { return QStringLiteral("TKernelResampler"); }
    std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TKernelResampler>(*this); }

    // Never null.
    TCustomKernel* Kernel() const { return FKernel.get(); }
    void SetKernel(std::unique_ptr<TCustomKernel> AKernel); // null restores the box kernel

    TColor32 GetSampleFloat(const TBitmap32& ASource, double AX, double AY) const override;
    void GetSampleLine(const TBitmap32& ASource, double AX, double AY, double ADx, double ADy, int ACount,
                       TColor32* AOut) const override;
    double SampleRadius() const override { return FKernel->Width(); }

protected:
    void DoResample(TBitmap32& ADest, const TStretchGeometry& AGeometry, const TBitmap32& ASource) const override;
    bool DoResampleRows(TBitmap32& ADest, const TStretchGeometry& AGeometry, TResampleRows& ASource,
                        const TResampleDraw& ADraw) const override;

private:
    std::unique_ptr<TCustomKernel> FKernel;
};
