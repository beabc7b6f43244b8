#pragma once

#include <cstdint>
#include <random>

// The random numbers of one collage layout. It is seeded once per layout (from the clock unless a seed is given),
// never again per photo: photos placed within one clock tick would otherwise all get the same angle. A seed makes a
// layout repeatable on every machine: the generator and the reduction to a range are our own integer arithmetic,
// not a library distribution whose results may differ between implementations.
class TCollageRandom
{
public:
    // A seed from the clock.
    TCollageRandom();
    explicit TCollageRandom(uint64_t ASeed) : FEngine(ASeed) {}

    // A uniform integer in 0 … AN − 1; 0 when AN is 0 or less (there is no such range).
    int Random(int AN);

private:
    std::mt19937_64 FEngine;
};
