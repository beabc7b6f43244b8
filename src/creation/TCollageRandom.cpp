#include "TCollageRandom.h"

#include <chrono>

TCollageRandom::TCollageRandom()
    : FEngine(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              uint64_t(std::chrono::system_clock::now().time_since_epoch().count()))
{
}

int TCollageRandom::Random(int AN)
{
    if (AN <= 0)
        return 0;
    // Rejection keeps every value equally likely: draws from the top, incomplete stretch of the 64-bit range are
    // drawn again.
    const uint64_t n = uint64_t(AN);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t value;
    do
        value = FEngine();
    while (value >= limit);
    return int(value % n);
}
