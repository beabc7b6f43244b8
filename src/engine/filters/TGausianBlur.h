#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBitmap32;

// The separable integer blur of the blur filter. The kernel has 2 x radius + 1 taps weighing
// (radius - |k - radius|)^2: the end taps weigh 0, the centre radius^2. Both passes (horizontal, then vertical) sum
// value x weight over the taps that lie inside the region and scale by 1 / (the sum of their weights) rounded to a
// single, truncating; so edges are renormalised, not darkened. All four channels, alpha included, are blurred alike;
// a radius of 1 changes nothing.
//
// The sums are kept as running sums of v, i v and i^2 v over the two halves of the kernel, which give the same
// integers as summing the taps one by one: the time per pixel does not depend on the radius. Both passes work in
// place (the horizontal results are whole numbers 0..255 and go back into the pixels), with scratch memory of a few
// rows per thread only.
class TGausianBlur
{
public:
    static constexpr int MaxRadius = 248;

    explicit TGausianBlur(int ARadius);

    int Radius() const { return FRadius; }
    int KernelSize() const { return FKernelSize; }
    // Below 1 becomes 1, above 248 becomes 248.
    void SetRadius(int ARadius);
    const std::vector<int>& Kernel() const { return FKernel; }
    // value x weight of tap ATap for every value 0..255.
    const std::array<int, 256>& Mult(int ATap) const { return FMult[size_t(ATap)]; }

    // Blurs the region (left, top, width, height) of ABitmap, clipped to the bitmap.
    void Execute(TBitmap32& ABitmap, int ALeft, int ATop, int AWidth, int AHeight) const;

private:
    friend class TGausianBlurRows;
    // The first pass over the rows AFrom to ATo - 1 (ARow(y): row y's pixels), columns ALeft to ALeft + AWidth - 1.
    void HorizontalRows(int ALeft, int AWidth, int AFrom, int ATo, const std::function<uint32_t*(int)>& ARow) const;

    int FRadius = 0;
    int FKernelSize = 0;
    std::vector<int> FKernel;
    std::vector<std::array<int, 256>> FMult;
    // FWeightPrefix[n]: the weights of the n taps from the centre outwards (centre included).
    std::vector<int64_t> FWeightPrefix;
};

// The same blur over a whole picture of AWidth x AHeight whose rows come top to bottom and need not all be held at
// once (a decode into a window of rows, written out as the results come): the first pass blurs rows as they come,
// in place; the second gives result rows in order, each from the first pass's rows up to AHeight - 1 or radius rows
// below it, and needs no row more than radius + 1 rows above the next result. The results are the pixels
// TGausianBlur::Execute gives for the whole picture, whatever the steps.
class TGausianBlurRows
{
public:
    // The pixels of row AY (AWidth of them).
    using TRowOf = std::function<uint32_t*(int AY)>;

    TGausianBlurRows(const TGausianBlur& ABlur, int AWidth, int AHeight);
    ~TGausianBlurRows();
    TGausianBlurRows(const TGausianBlurRows&) = delete;
    TGausianBlurRows& operator=(const TGausianBlurRows&) = delete;

    // The first pass over the rows AFrom to ATo - 1, in place.
    void Horizontal(int AFrom, int ATo, const TRowOf& ARows) const;
    // The first pass's rows the results up to ATo - 1 need: up to this row (exclusive).
    int InputFor(int ATo) const;
    // The first row the next result still needs.
    int FirstNeeded() const;
    // The results from Done() to ATo - 1 into AOut's rows; AIn gives the first pass's rows.
    void Vertical(int ATo, const TRowOf& AIn, const TRowOf& AOut);
    int Done() const { return FDone; }

private:
    struct TState;
    const TGausianBlur& FBlur;
    int FWidth;
    int FHeight;
    int FDone = 0;
    std::unique_ptr<TState> FState;
};
