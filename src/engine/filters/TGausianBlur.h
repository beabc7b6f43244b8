#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
    int FRadius = 0;
    int FKernelSize = 0;
    std::vector<int> FKernel;
    std::vector<std::array<int, 256>> FMult;
    // FWeightPrefix[n]: the weights of the n taps from the centre outwards (centre included).
    std::vector<int64_t> FWeightPrefix;
};
