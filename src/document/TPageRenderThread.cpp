/*
 * Runs one page paint on a thread of its own. The constructor sets the page's render lock and
 * starts the thread, and Execute runs the work and signals completion under the mutex. The
 * destructor joins the thread before lifting the lock, so the page stays locked until the paint is
 * over.
 */
#include "TPageRenderThread.h"

#include "TGR32_CorePage.h"

#include <chrono>
#include <utility>

TPageRenderThread::TPageRenderThread(TGR32_CorePage* APage, const QRect& ADestRect, TBitmap32& ADest)
    : TPageRenderThread(APage, [APage, ADestRect, &ADest] { return APage->DoPaint(ADest, ADestRect); })
{
}

TPageRenderThread::TPageRenderThread(TGR32_CorePage* APage, std::function<bool()> AWork)
    : FPage(APage), FWork(std::move(AWork))
{
    // The lock is set before the thread starts, so the paint never runs on an unlocked page.
    FPage->FRenderLocked = true;
    FThread = std::thread([this] { Execute(); });
}

TPageRenderThread::~TPageRenderThread()
{
    if (FThread.joinable())
        FThread.join();
    FPage->FRenderLocked = false;
}

void TPageRenderThread::Execute()
{
    bool ok = false;
    try {
        ok = FWork();
    } catch (...) {
        ok = false;
    }
    // The result is stored before FFinished is set, so a caller that sees Finished also reads the
    // final result.
    FSucceeded = ok;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FFinished = true;
    }
    FDone.notify_all();
}

bool TPageRenderThread::WaitFinished(int AMilliseconds)
{
    std::unique_lock<std::mutex> lock(FLock);
    // The predicate covers spurious wakeups and a paint that finished before the wait began.
    return FDone.wait_for(lock, std::chrono::milliseconds(AMilliseconds), [this] { return FFinished.load(); });
}
