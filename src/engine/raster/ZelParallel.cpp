/*
 * Splits an index range into contiguous slices run on short-lived threads, the calling thread
 * taking the first slice and waiting for the others; a per-thread counter kept by TZelOneThread
 * forces one-thread runs.
 */
#include "ZelParallel.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {
// Count of live TZelOneThread objects on this thread; threads started below begin at 0.
thread_local int OneThreadDepth = 0;
}

TZelOneThread::TZelOneThread()
{
    ++OneThreadDepth;
}

TZelOneThread::~TZelOneThread()
{
    --OneThreadDepth;
}

void ZelParallelFor(int ACount, int64_t AWorkSize, const std::function<void(int AFirst, int ALast)>& AWork)
{
    // Below this the cost of starting a thread is no longer small against the work.
    constexpr int64_t MinParallelWork = 1 << 16;
    const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    const int slices = AWorkSize < MinParallelWork || OneThreadDepth > 0 ? 1 : std::min(cores, ACount);
    if (slices <= 1) {
        if (ACount > 0)
            AWork(0, ACount - 1);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(size_t(slices - 1));
    for (int s = 1; s < slices; ++s) {
        // With ACount 10 and 4 slices, the threads take 2..4, 5..6 and 7..9 and the caller 0..1;
        // the 64-bit product keeps ACount × s from overflowing.
        const int first = int(int64_t(ACount) * s / slices), last = int(int64_t(ACount) * (s + 1) / slices) - 1;
        threads.emplace_back([&AWork, first, last] { AWork(first, last); });
    }
    AWork(0, int(int64_t(ACount) / slices) - 1);
    for (std::thread& t : threads)
        t.join();
}
