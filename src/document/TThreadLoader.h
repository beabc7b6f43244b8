#pragma once

#include <QPoint>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What a layer offers the picture-loading pool (the picture layer derives from it).
//
// Thread rules: NeedsThreadRebuild and DoRebuildByThread are called on a worker thread while the layer's work is in
// progress; the thread that queued the work must not touch what they use until WaitFor or EndLoad has returned. The
// two flags are atomics so that either side may read them at any time. Once a work is finished and reported the
// pool never touches the client again, so a layer may be destroyed right after WaitFor or EndLoad returns.
class TThreadLoaderClient
{
public:
    virtual ~TThreadLoaderClient();

    // Whether the layer still needs a rebuild; asked by the worker just before it starts.
    virtual bool NeedsThreadRebuild() const = 0;
    // The rebuild itself, for a page of AScale pixels, run on a worker thread. It may throw: the worker then clears
    // RebuildByThread and the layer rebuilds itself on its own thread.
    virtual void DoRebuildByThread(QPoint AScale) = 0;

    // A worker took (or will take) the rebuild.
    std::atomic<bool> RebuildByThread{false};
    // That worker is done with the layer (or the work was dropped).
    std::atomic<bool> RebuildByThreadFinished{false};
};

// The pool of picture-loading threads used while a page paints for output: the page queues every picture layer that
// needs a rebuild, draws its layers in order while the workers load photos in parallel, waits for each queued layer
// before drawing it (WaitFor) and for all of them at the end (EndLoad).
//
// Every member may be called from any thread except the workers themselves (a client must not call back into the
// pool from DoRebuildByThread). The work list and the works' flags live under one mutex; idle workers and the
// threads waiting for works sleep on condition variables.
class TThreadLoader
{
public:
    // The program's one pool, made on first use and ended (its threads joined) at exit. Inactive until switched on.
    static TThreadLoader& Instance();

    // AWorkerCount 0: one worker per core, at least 2. The threads start with the first accepted work.
    explicit TThreadLoader(int AWorkerCount = 0);
    TThreadLoader(const TThreadLoader&) = delete;
    TThreadLoader& operator=(const TThreadLoader&) = delete;
    // Ends and joins the workers. Works being rebuilt are finished first; works not yet started are abandoned, their
    // clients get RebuildByThread = false and RebuildByThreadFinished = true.
    ~TThreadLoader();

    // While inactive AddWork refuses; works already queued still run.
    bool Active() const { return FActive.load(); }
    void SetActive(bool AValue) { FActive.store(AValue); }
    int WorkerCount() const { return FWorkerCount; }

    // Queues a rebuild of AClient for a page of AScale pixels. AOwner (the page that paints) groups the works for
    // EndLoad. When active: sets AClient->RebuildByThread, clears AClient->RebuildByThreadFinished, queues, wakes a
    // worker and returns true. A client whose earlier work is still unfinished is not queued twice: that work stays
    // (with the new scale when it has not started yet) and the call returns true. Inactive (or no client): returns
    // false and leaves the client untouched.
    bool AddWork(const void* AOwner, TThreadLoaderClient* AClient, QPoint AScale);

    // Blocks until AClient's work is finished and forgets it; returns at once when none is queued. True when the
    // worker did the rebuild (the caller just draws), false when it did not (the rebuild threw, the client no longer
    // needed one, the work was dropped, or there was none): the caller rebuilds itself. Always clears
    // AClient->RebuildByThread.
    bool WaitFor(TThreadLoaderClient* AClient);

    // End of a page paint. With ACancelPending the works of AOwner not yet started are dropped (their clients get
    // RebuildByThread = false and RebuildByThreadFinished = true). Then waits until every work of AOwner is
    // finished and frees them all. Returns at once when AOwner has none.
    void EndLoad(const void* AOwner, bool ACancelPending = false);

    // For tests and benchmarks: works the workers finished since construction, and the most that ran at once.
    int64_t WorksDone() const { return FWorksDone.load(); }
    int MaxConcurrent() const { return FMaxConcurrent.load(); }

private:
    struct TThreadLoaderWork;

    // Starts the workers when none runs yet. Called under FLock; false when not even one thread could be made.
    bool StartWorkers();
    void WorkerLoop();
    // The first work not yet in progress, or null. Called under FLock.
    TThreadLoaderWork* NextWork() const;
    // Marks a work that will never run as finished and tells its client. Called under FLock.
    static void DropWork(TThreadLoaderWork& AWork);

    const int FWorkerCount;
    std::atomic<bool> FActive{false};

    // FLock guards FWorks, every field of the works, FStopping and FRunning.
    mutable std::mutex FLock;
    std::condition_variable FWorkAvailable; // a work was queued, or the pool is ending
    std::condition_variable FWorkFinished;  // a work was finished or dropped
    std::list<std::unique_ptr<TThreadLoaderWork>> FWorks;
    bool FStopping = false;
    int FRunning = 0;

    std::vector<std::thread> FWorkers; // touched only under FLock, and by the destructor after FStopping

    std::atomic<int64_t> FWorksDone{0};
    std::atomic<int> FMaxConcurrent{0};
};
