#pragma once

#include <QRect>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TBitmap32;
class TGR32_CorePage;

// Paints one page for output on a thread of its own, so that the window's thread can keep its window alive while
// it waits. The page is locked against the user's changes for the duration (TGR32_CorePage::RenderLocked), and the
// thread reports to nothing but this object: change keys it causes are queued by the project.
class TPageRenderThread
{
public:
    // Starts at once.
    TPageRenderThread(TGR32_CorePage* APage, const QRect& ADestRect, TBitmap32& ADest);
    // The same for another paint of the page (AWork: the paint, true when it succeeded).
    TPageRenderThread(TGR32_CorePage* APage, std::function<bool()> AWork);
    TPageRenderThread(const TPageRenderThread&) = delete;
    TPageRenderThread& operator=(const TPageRenderThread&) = delete;
    // Waits for the thread.
    ~TPageRenderThread();
    // Waits up to AMilliseconds; true once the paint has finished.
    bool WaitFinished(int AMilliseconds);
    bool Finished() const { return FFinished.load(); }
    // Whether the paint succeeded (meaningful once finished).
    bool Succeeded() const { return FSucceeded.load(); }

private:
    void Execute();

    TGR32_CorePage* FPage;
    std::function<bool()> FWork;
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FSucceeded{false};
    std::mutex FLock;
    std::condition_variable FDone;
    std::thread FThread;
};
