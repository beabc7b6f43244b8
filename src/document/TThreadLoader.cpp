#include "TThreadLoader.h"

#include <algorithm>
#include <system_error>

TThreadLoaderClient::~TThreadLoaderClient() = default;

// One queued rebuild. Every field is read and written under the pool's lock only; Client and Scale are fixed once
// the work is in progress, so the worker copies them before it lets the lock go.
struct TThreadLoader::TThreadLoaderWork {
    const void* Owner = nullptr;
    TThreadLoaderClient* Client = nullptr;
    QPoint Scale;
    bool WorkInProgress = false;
    bool Finished = false;
    bool Rebuilt = false; // the worker did the rebuild without an exception
};

TThreadLoader& TThreadLoader::Instance()
{
    static TThreadLoader loader;
    return loader;
}

namespace {

int DefaultWorkerCount()
{
    return std::max(2, int(std::thread::hardware_concurrency()));
}

} // namespace

TThreadLoader::TThreadLoader(int AWorkerCount) : FWorkerCount(AWorkerCount > 0 ? AWorkerCount : DefaultWorkerCount()) {}

TThreadLoader::~TThreadLoader()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(FLock);
        FStopping = true;
        for (auto it = FWorks.begin(); it != FWorks.end();) {
            if (!(*it)->WorkInProgress && !(*it)->Finished) {
                DropWork(**it);
                it = FWorks.erase(it);
            } else {
                ++it;
            }
        }
        workers.swap(FWorkers);
    }
    FWorkAvailable.notify_all();
    FWorkFinished.notify_all();
    // Workers busy with a rebuild finish it (and report to their clients) before they see FStopping.
    for (std::thread& worker : workers)
        worker.join();
}

bool TThreadLoader::AddWork(const void* AOwner, TThreadLoaderClient* AClient, QPoint AScale)
{
    if (!AClient || !FActive.load())
        return false;
    {
        std::lock_guard lock(FLock);
        if (FStopping || !StartWorkers())
            return false;
        auto same = std::find_if(FWorks.begin(), FWorks.end(),
                                 [AClient](const auto& AWork) { return AWork->Client == AClient && !AWork->Finished; });
        if (same != FWorks.end()) {
            if (!(*same)->WorkInProgress)
                (*same)->Scale = AScale;
            return true;
        }
        auto work = std::make_unique<TThreadLoaderWork>();
        work->Owner = AOwner;
        work->Client = AClient;
        work->Scale = AScale;
        AClient->RebuildByThread.store(true);
        AClient->RebuildByThreadFinished.store(false);
        FWorks.push_back(std::move(work));
    }
    FWorkAvailable.notify_one();
    return true;
}

bool TThreadLoader::WaitFor(TThreadLoaderClient* AClient)
{
    if (!AClient)
        return false;
    bool rebuilt = false;
    {
        std::unique_lock lock(FLock);
        // At most one unfinished work per client (AddWork merges); finished ones may be left over from a client
        // that lived at the same address and never waited, so the newest work is the one that answers.
        auto newest = [this, AClient]() -> TThreadLoaderWork* {
            for (auto it = FWorks.rbegin(); it != FWorks.rend(); ++it)
                if ((*it)->Client == AClient)
                    return it->get();
            return nullptr;
        };
        if (TThreadLoaderWork* work = newest()) {
            FWorkFinished.wait(lock, [work] { return work->Finished; });
            rebuilt = work->Rebuilt;
            // Forget the client entirely, so that no later lookup can mistake another object at its address for it.
            FWorks.remove_if([AClient](const auto& AWork) { return AWork->Client == AClient && AWork->Finished; });
        }
    }
    AClient->RebuildByThread.store(false);
    return rebuilt;
}

void TThreadLoader::EndLoad(const void* AOwner, bool ACancelPending)
{
    std::unique_lock lock(FLock);
    if (ACancelPending) {
        for (auto it = FWorks.begin(); it != FWorks.end();) {
            if ((*it)->Owner == AOwner && !(*it)->WorkInProgress && !(*it)->Finished) {
                DropWork(**it);
                it = FWorks.erase(it);
            } else {
                ++it;
            }
        }
    }
    FWorkFinished.wait(lock, [this, AOwner] {
        return std::none_of(FWorks.begin(), FWorks.end(),
                            [AOwner](const auto& AWork) { return AWork->Owner == AOwner && !AWork->Finished; });
    });
    FWorks.remove_if([AOwner](const auto& AWork) { return AWork->Owner == AOwner; });
}

bool TThreadLoader::StartWorkers()
{
    if (!FWorkers.empty())
        return true;
    FWorkers.reserve(size_t(FWorkerCount));
    for (int i = 0; i < FWorkerCount; ++i) {
        try {
            FWorkers.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error&) {
            break; // the system is out of threads: run with those that started
        }
    }
    return !FWorkers.empty();
}

TThreadLoader::TThreadLoaderWork* TThreadLoader::NextWork() const
{
    for (const auto& work : FWorks)
        if (!work->WorkInProgress && !work->Finished)
            return work.get();
    return nullptr;
}

void TThreadLoader::DropWork(TThreadLoaderWork& AWork)
{
    AWork.Client->RebuildByThread.store(false);
    AWork.Client->RebuildByThreadFinished.store(true);
    AWork.Finished = true;
}

void TThreadLoader::WorkerLoop()
{
    std::unique_lock lock(FLock);
    for (;;) {
        TThreadLoaderWork* work = nullptr;
        FWorkAvailable.wait(lock, [this, &work] { return FStopping || (work = NextWork()) != nullptr; });
        if (FStopping)
            return;
        work->WorkInProgress = true;
        TThreadLoaderClient* client = work->Client;
        const QPoint scale = work->Scale;
        ++FRunning;
        if (FRunning > FMaxConcurrent.load())
            FMaxConcurrent.store(FRunning);
        lock.unlock();

        bool rebuilt = false;
        try {
            if (client->NeedsThreadRebuild()) {
                client->DoRebuildByThread(scale);
                rebuilt = true;
            }
        } catch (...) {
            // The layer's own thread rebuilds it instead (RebuildByThread cleared below).
        }

        lock.lock();
        --FRunning;
        // The client's flags change under the lock together with the work's, so whoever waits on the work sees
        // them; after this block the client is not touched again (it may be destroyed as soon as the lock is free).
        if (!rebuilt)
            client->RebuildByThread.store(false);
        client->RebuildByThreadFinished.store(true);
        work->Rebuilt = rebuilt;
        work->Finished = true;
        FWorksDone.fetch_add(1);
        FWorkFinished.notify_all();
    }
}
