#include "TThreadLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough never to expire on a loaded machine, short enough that a broken pool fails instead of hanging.
constexpr auto kPatience = 10s;

// Holds workers inside their rebuilds until the test opens it, or (with AOpenAt) until that many are inside at once.
class TGate
{
public:
    explicit TGate(int AOpenAt = 0) : FOpenAt(AOpenAt) {}

    // Called by a worker: counts itself in and waits for the gate to open. False when it gave up waiting.
    bool Pass()
    {
        std::unique_lock lock(FLock);
        ++FArrived;
        FChanged.notify_all();
        return FChanged.wait_for(lock, kPatience, [this] { return FOpen || (FOpenAt > 0 && FArrived >= FOpenAt); });
    }
    // Test side: waits until ACount workers are inside.
    bool WaitArrived(int ACount)
    {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, kPatience, [this, ACount] { return FArrived >= ACount; });
    }
    void Open()
    {
        std::lock_guard lock(FLock);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    const int FOpenAt;
    int FArrived = 0;
    bool FOpen = false;
};

enum class TBehaviour { Rebuild, ThrowStd, ThrowOther, NotNeeded };

// A layer stand-in that records what the worker did with it. The plain fields are written by the worker and read
// by the test only after WaitFor or EndLoad, which the pool's lock orders.
class TFakeClient : public TThreadLoaderClient
{
public:
    // ALinger keeps the rebuild busy a little longer, so that a wait that returns too early is seen.
    explicit TFakeClient(TBehaviour ABehaviour = TBehaviour::Rebuild, TGate* AGate = nullptr,
                         std::chrono::milliseconds ALinger = 0ms)
        : FBehaviour(ABehaviour), FGate(AGate), FLinger(ALinger)
    {
    }

    bool NeedsThreadRebuild() const override { return FBehaviour != TBehaviour::NotNeeded; }
    void DoRebuildByThread(QPoint AScale) override
    {
        ++Started;
        Thread = std::this_thread::get_id();
        Scale = AScale;
        if (FGate && !FGate->Pass())
            GateTimedOut = true;
        std::this_thread::sleep_for(FLinger);
        if (FBehaviour == TBehaviour::ThrowStd)
            throw std::runtime_error("picture could not be read");
        if (FBehaviour == TBehaviour::ThrowOther)
            throw 42;
        ++Completed;
    }

    std::atomic<int> Started{0};
    std::atomic<int> Completed{0};
    std::atomic<bool> GateTimedOut{false};
    std::thread::id Thread;
    QPoint Scale;

private:
    const TBehaviour FBehaviour;
    TGate* const FGate;
    const std::chrono::milliseconds FLinger;
};

// A switched-on pool of AWorkers threads.
std::unique_ptr<TThreadLoader> ActivePool(int AWorkers = 2)
{
    auto pool = std::make_unique<TThreadLoader>(AWorkers);
    pool->SetActive(true);
    return pool;
}

// Two pages; only their addresses matter.
int OwnerA = 0;
int OwnerB = 0;

TEST(ThreadLoader, OneProgramPoolWithAWorkerPerCore)
{
    TThreadLoader& pool = TThreadLoader::Instance();
    EXPECT_EQ(&pool, &TThreadLoader::Instance());
    EXPECT_GE(pool.WorkerCount(), 2);
    EXPECT_GE(pool.WorkerCount(), int(std::thread::hardware_concurrency()));
    EXPECT_EQ(TThreadLoader(0).WorkerCount(), pool.WorkerCount());
    EXPECT_EQ(TThreadLoader(3).WorkerCount(), 3);
}

TEST(ThreadLoader, RebuildsOnWorkerThreadsInParallel)
{
    TGate barrier(2); // each rebuild waits until the other one is running too
    TFakeClient first(TBehaviour::Rebuild, &barrier), second(TBehaviour::Rebuild, &barrier);
    auto pool = ActivePool();

    ASSERT_TRUE(pool->AddWork(&OwnerA, &first, QPoint(300, 200)));
    EXPECT_TRUE(first.RebuildByThread);
    ASSERT_TRUE(pool->AddWork(&OwnerA, &second, QPoint(60, 40)));

    EXPECT_TRUE(pool->WaitFor(&first));
    EXPECT_TRUE(pool->WaitFor(&second));
    EXPECT_FALSE(pool->WaitFor(&first)) << "a work already waited for answers only once";
    pool->EndLoad(&OwnerA);

    for (TFakeClient* client : {&first, &second}) {
        EXPECT_FALSE(client->GateTimedOut) << "the two rebuilds did not run at the same time";
        EXPECT_EQ(client->Completed, 1);
        EXPECT_NE(client->Thread, std::this_thread::get_id());
        EXPECT_FALSE(client->RebuildByThread);
        EXPECT_TRUE(client->RebuildByThreadFinished);
    }
    EXPECT_NE(first.Thread, second.Thread);
    EXPECT_EQ(first.Scale, QPoint(300, 200));
    EXPECT_EQ(second.Scale, QPoint(60, 40));
    EXPECT_EQ(pool->WorksDone(), 2);
    EXPECT_EQ(pool->MaxConcurrent(), 2);
}

TEST(ThreadLoader, InactivePoolRefusesAndLeavesTheClientAlone)
{
    TThreadLoader pool(2);
    EXPECT_FALSE(pool.Active());
    TFakeClient client;
    client.RebuildByThreadFinished = true; // must survive the refused call

    EXPECT_FALSE(pool.AddWork(&OwnerA, &client, QPoint(10, 10)));
    pool.SetActive(true);
    EXPECT_FALSE(pool.AddWork(&OwnerA, nullptr, QPoint(10, 10)));
    pool.SetActive(false);
    EXPECT_FALSE(pool.AddWork(&OwnerA, &client, QPoint(10, 10)));

    EXPECT_FALSE(client.RebuildByThread);
    EXPECT_TRUE(client.RebuildByThreadFinished);
    EXPECT_FALSE(pool.WaitFor(&client));
    pool.EndLoad(&OwnerA);
    EXPECT_EQ(client.Started, 0);
    EXPECT_EQ(pool.WorksDone(), 0);
}

TEST(ThreadLoader, NothingQueuedReturnsAtOnce)
{
    auto pool = ActivePool();
    pool->EndLoad(&OwnerA);
    pool->EndLoad(&OwnerA, true);
    pool->EndLoad(nullptr);

    TFakeClient client;
    client.RebuildByThread = true; // as a layer that was never queued would not have it, but WaitFor clears it
    EXPECT_FALSE(pool->WaitFor(&client));
    EXPECT_FALSE(client.RebuildByThread);
    EXPECT_EQ(client.Started, 0);
}

// The main thread must rebuild the layer itself whenever the worker did not: the result of WaitFor says so, and a
// layer that was only waited for by EndLoad sees it in RebuildByThread.
TEST(ThreadLoader, WorkerThatDidNotRebuildHandsTheLayerBack)
{
    struct TCase {
        const char* Name;
        TBehaviour Behaviour;
        int Started;
    };
    const TCase cases[] = {
        {"standard exception", TBehaviour::ThrowStd, 1},
        {"other exception", TBehaviour::ThrowOther, 1},
        {"no rebuild needed any more", TBehaviour::NotNeeded, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeClient waited(c.Behaviour), ended(c.Behaviour);
        auto pool = ActivePool();
        ASSERT_TRUE(pool->AddWork(&OwnerA, &waited, QPoint(8, 8)));
        ASSERT_TRUE(pool->AddWork(&OwnerA, &ended, QPoint(8, 8)));

        EXPECT_FALSE(pool->WaitFor(&waited));
        pool->EndLoad(&OwnerA);

        for (TFakeClient* client : {&waited, &ended}) {
            EXPECT_FALSE(client->RebuildByThread);
            EXPECT_TRUE(client->RebuildByThreadFinished);
            EXPECT_EQ(client->Started, c.Started);
            EXPECT_EQ(client->Completed, 0);
        }
        EXPECT_EQ(pool->WorksDone(), 2);

        // The pool keeps working after a failed rebuild.
        TFakeClient good;
        ASSERT_TRUE(pool->AddWork(&OwnerA, &good, QPoint(8, 8)));
        EXPECT_TRUE(pool->WaitFor(&good));
        EXPECT_EQ(good.Completed, 1);
        pool->EndLoad(&OwnerA);
    }
}

TEST(ThreadLoader, EndLoadWaitsForEveryWorkOfItsOwnerOnly)
{
    TGate gate;
    TFakeClient slow(TBehaviour::Rebuild, &gate, 30ms), quick(TBehaviour::Rebuild, nullptr, 30ms);
    auto pool = ActivePool();

    ASSERT_TRUE(pool->AddWork(&OwnerA, &slow, QPoint(1, 1)));
    ASSERT_TRUE(gate.WaitArrived(1));
    ASSERT_TRUE(pool->AddWork(&OwnerB, &quick, QPoint(1, 1)));

    // Waiting for B must not wait for A's rebuild, which stays held until after it.
    pool->EndLoad(&OwnerB);
    EXPECT_EQ(quick.Completed, 1);
    EXPECT_TRUE(quick.RebuildByThreadFinished);
    EXPECT_FALSE(slow.RebuildByThreadFinished);

    gate.Open();
    pool->EndLoad(&OwnerA);
    EXPECT_FALSE(slow.GateTimedOut) << "EndLoad of one page waited for the works of another";
    EXPECT_EQ(slow.Completed, 1);
    EXPECT_TRUE(slow.RebuildByThreadFinished);
    EXPECT_TRUE(slow.RebuildByThread); // nobody waited for it: the layer will just draw
}

TEST(ThreadLoader, CancelDropsTheWorksNotStartedAndWaitsForTheRest)
{
    TGate gate;
    TFakeClient busy1(TBehaviour::Rebuild, &gate), busy2(TBehaviour::Rebuild, &gate);
    std::vector<std::unique_ptr<TFakeClient>> pending;
    for (int i = 0; i < 3; ++i)
        pending.push_back(std::make_unique<TFakeClient>());
    auto pool = ActivePool();

    ASSERT_TRUE(pool->AddWork(&OwnerA, &busy1, QPoint(1, 1)));
    ASSERT_TRUE(pool->AddWork(&OwnerA, &busy2, QPoint(1, 1)));
    ASSERT_TRUE(gate.WaitArrived(2)); // both workers are held
    for (auto& client : pending)
        ASSERT_TRUE(pool->AddWork(&OwnerB, client.get(), QPoint(1, 1)));

    pool->EndLoad(&OwnerB, true);
    for (auto& client : pending) {
        EXPECT_FALSE(client->RebuildByThread);
        EXPECT_TRUE(client->RebuildByThreadFinished);
        EXPECT_FALSE(pool->WaitFor(client.get()));
    }
    pending.clear(); // dropped clients may die at once

    gate.Open();
    pool->EndLoad(&OwnerA, true); // works in progress are not dropped, only waited for
    for (TFakeClient* client : {&busy1, &busy2}) {
        EXPECT_FALSE(client->GateTimedOut);
        EXPECT_EQ(client->Completed, 1);
        EXPECT_TRUE(client->RebuildByThreadFinished);
    }
    EXPECT_EQ(pool->WorksDone(), 2);
}

TEST(ThreadLoader, ClientQueuedTwiceIsRebuiltOnceAtTheLatestScale)
{
    TGate gate;
    TFakeClient busy(TBehaviour::Rebuild, &gate), twice;
    auto pool = ActivePool(1);

    ASSERT_TRUE(pool->AddWork(&OwnerA, &busy, QPoint(1, 1)));
    ASSERT_TRUE(gate.WaitArrived(1));
    ASSERT_TRUE(pool->AddWork(&OwnerA, &twice, QPoint(10, 10)));
    ASSERT_TRUE(pool->AddWork(&OwnerA, &twice, QPoint(20, 30)));
    gate.Open();

    EXPECT_TRUE(pool->WaitFor(&twice));
    pool->EndLoad(&OwnerA);
    EXPECT_EQ(twice.Started, 1);
    EXPECT_EQ(twice.Scale, QPoint(20, 30));
    EXPECT_EQ(pool->WorksDone(), 2);
}

TEST(ThreadLoader, DestroyingThePoolFinishesRunningWorksAndAbandonsQueuedOnes)
{
    TGate gate;
    TFakeClient busy1(TBehaviour::Rebuild, &gate), busy2(TBehaviour::Rebuild, &gate);
    TFakeClient queued1, queued2;
    auto pool = ActivePool();

    ASSERT_TRUE(pool->AddWork(&OwnerA, &busy1, QPoint(1, 1)));
    ASSERT_TRUE(pool->AddWork(&OwnerA, &busy2, QPoint(1, 1)));
    ASSERT_TRUE(gate.WaitArrived(2));
    ASSERT_TRUE(pool->AddWork(&OwnerA, &queued1, QPoint(1, 1)));
    ASSERT_TRUE(pool->AddWork(&OwnerB, &queued2, QPoint(1, 1)));

    // The held workers are let go only once the destructor has abandoned the queue, so that no worker can take a
    // queued work before it; the destructor then joins them.
    std::thread release([&] {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!(queued1.RebuildByThreadFinished && queued2.RebuildByThreadFinished) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        gate.Open();
    });
    pool.reset();
    release.join();

    for (TFakeClient* client : {&busy1, &busy2}) {
        EXPECT_FALSE(client->GateTimedOut);
        EXPECT_EQ(client->Completed, 1);
        EXPECT_TRUE(client->RebuildByThreadFinished);
    }
    for (TFakeClient* client : {&queued1, &queued2}) {
        EXPECT_EQ(client->Started, 0);
        EXPECT_FALSE(client->RebuildByThread);
        EXPECT_TRUE(client->RebuildByThreadFinished);
    }
}

// Many pages at once on more workers than works can keep busy: every work runs exactly once, and a layer freed right
// after WaitFor is never touched again (the sanitizers watch that).
TEST(ThreadLoader, ManyWorksRunOnceAndLayersMayDieAfterWaitFor)
{
    constexpr int kOwners = 3, kPerOwner = 40;
    auto pool = ActivePool(4);
    int owners[kOwners] = {};
    std::vector<std::unique_ptr<TFakeClient>> clients;
    for (int o = 0; o < kOwners; ++o)
        for (int i = 0; i < kPerOwner; ++i) {
            clients.push_back(std::make_unique<TFakeClient>());
            ASSERT_TRUE(pool->AddWork(&owners[o], clients.back().get(), QPoint(i + 1, o + 1)));
        }

    for (size_t i = 0; i < clients.size(); i += 2) {
        EXPECT_TRUE(pool->WaitFor(clients[i].get()));
        EXPECT_EQ(clients[i]->Completed, 1);
        clients[i].reset();
    }
    for (int& owner : owners)
        pool->EndLoad(&owner);
    for (size_t i = 1; i < clients.size(); i += 2) {
        EXPECT_EQ(clients[i]->Completed, 1);
        EXPECT_TRUE(clients[i]->RebuildByThreadFinished);
    }
    EXPECT_EQ(pool->WorksDone(), kOwners * kPerOwner);
    EXPECT_GE(pool->MaxConcurrent(), 1);
    EXPECT_LE(pool->MaxConcurrent(), 4);
}

} // namespace
