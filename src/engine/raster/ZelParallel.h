#pragma once

#include <cstdint>
#include <functional>

// Runs AWork(first, last) over 0..ACount - 1 split in one slice per core when AWorkSize (pixels, or pixel-sized steps
// of work) makes that worth it, on the calling thread otherwise. Slices never overlap, so work that only writes its
// own indices gives the same result either way.
void ZelParallelFor(int ACount, int64_t AWorkSize, const std::function<void(int AFirst, int ALast)>& AWork);

// While one lives, ZelParallelFor called on the same thread runs all the work there: a caller that already keeps the
// cores busy, or a check that the shared run gives what one thread gives.
class TZelOneThread
{
public:
    TZelOneThread();
    ~TZelOneThread();
    TZelOneThread(const TZelOneThread&) = delete;
    TZelOneThread& operator=(const TZelOneThread&) = delete;
};
