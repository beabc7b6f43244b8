#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TModel.h"
#include "TModelItem.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The same document kept without any history: the state is a plain value, and undo and redo restore whole
// snapshots. It follows the log's rules (depth, redo branch, invalid steps) by itself, and tracks which items
// should still physically exist: an item goes when a step that deleted it becomes permanent or a step that created
// it is discarded while undone.
class TReference
{
public:
    struct TItem {
        int64_t Int = 0;
        float Float = 0;
        QString Text;
        bool Deleted = false;
    };
    using TState = std::map<int, TItem>;

    TState State;
    std::set<int> Physical;
    int Index = 0;
    int Depth = 100;

    size_t Count() const { return FSteps.size(); }

    // Commands: Begin, any number of changes, End.
    void Begin()
    {
        if (FOpen++ > 0)
            return;
        FBefore = State;
        FChanges = 0;
        FCreates.clear();
        FDeletes.clear();
    }
    void Create(int AId)
    {
        State[AId] = TItem();
        Physical.insert(AId);
        FCreates.push_back(AId);
        ++FChanges;
    }
    void Delete(int AId)
    {
        State[AId].Deleted = true;
        FDeletes.push_back(AId);
        ++FChanges;
    }
    TItem& Change(int AId)
    {
        ++FChanges;
        return State[AId];
    }
    void End(bool AValid)
    {
        if (--FOpen > 0)
            return;
        if (AValid && FChanges > 0) {
            CutRedoBranch();
            FSteps.push_back({FBefore, State, FCreates, FDeletes});
            Index = int(FSteps.size());
            Trim();
            return;
        }
        // Taken back; what it created stays behind, flagged deleted, until the document goes.
        State = FBefore;
        for (const int id : FCreates)
            State[id].Deleted = true;
    }

    void Undo()
    {
        if (Index == 0)
            return;
        --Index;
        State = FSteps[size_t(Index)].Before;
    }
    void Redo()
    {
        if (Index == int(FSteps.size()))
            return;
        State = FSteps[size_t(Index)].After;
        ++Index;
    }
    void SetDepth(int ADepth)
    {
        Depth = ADepth;
        // An item freed on the way takes itself out of the log (Clear(Target)), which cuts the redo branch.
        if (Trim())
            CutRedoBranch();
    }
    void Clear()
    {
        FSteps.clear();
        Index = 0;
    }

    std::vector<int> AliveIds() const
    {
        std::vector<int> ids;
        for (const auto& [id, item] : State)
            if (!item.Deleted)
                ids.push_back(id);
        return ids;
    }

private:
    struct TStep {
        TState Before;
        TState After;
        std::vector<int> Creates;
        std::vector<int> Deletes;
    };

    // Each returns whether an item was freed for good.
    bool FreeAll(const std::vector<int>& AIds)
    {
        bool freed = false;
        for (const int id : AIds)
            freed = Physical.erase(id) > 0 || freed;
        return freed;
    }
    bool CutRedoBranch()
    {
        bool freed = false;
        while (int(FSteps.size()) > Index) {
            freed = FreeAll(FSteps.back().Creates) || freed;
            FSteps.pop_back();
        }
        return freed;
    }
    bool Trim()
    {
        bool freed = false;
        while (int(FSteps.size()) > Depth && Index > 0) {
            freed = FreeAll(FSteps.front().Deletes) || freed;
            FSteps.erase(FSteps.begin());
            --Index;
        }
        while (int(FSteps.size()) > Depth) {
            freed = FreeAll(FSteps.back().Creates) || freed;
            FSteps.pop_back();
        }
        return freed;
    }

    std::vector<TStep> FSteps;
    int FOpen = 0;
    TState FBefore;
    int FChanges = 0;
    std::vector<int> FCreates;
    std::vector<int> FDeletes;
};

// Drives the real document and the reference with the same random commands.
class TDriver
{
public:
    TDriver(TGR32_History& AHistory, TModel& AModel, TReference& AReference, unsigned ASeed)
        : FHistory(AHistory), FModel(AModel), FRef(AReference), FRandom(ASeed)
    {
    }

    void Step()
    {
        const int roll = Pick(100);
        if (roll < 30)
            Command([this] { ChangeOne(); });
        else if (roll < 38)
            Command([this] { CreateOne(); });
        else if (roll < 44)
            Command([this] { DeleteOne(); });
        else if (roll < 54)
            Group();
        else if (roll < 58)
            FailedGroup();
        else if (roll < 76) {
            FHistory.Undo();
            FRef.Undo();
        } else if (roll < 94) {
            FHistory.Redo();
            FRef.Redo();
        } else if (roll < 98) {
            const int depth = 1 + Pick(6);
            FHistory.SetDepth(depth);
            FRef.SetDepth(depth);
        } else {
            FHistory.Clear();
            FRef.Clear();
        }
    }

private:
    int Pick(int ACount) { return std::uniform_int_distribution<int>(0, ACount - 1)(FRandom); }

    // One change made the way a command makes it: both sides record it as one step.
    template <class F>
    void Command(F AChange)
    {
        TGR32_HistoryChange change(FHistory);
        FRef.Begin();
        AChange();
        change.Commit();
        FRef.End(true);
    }

    void AnyChange()
    {
        const int roll = Pick(10);
        if (roll < 6)
            ChangeOne();
        else if (roll < 8)
            CreateOne();
        else
            DeleteOne();
    }

    // Up to four changes, some in nested commands, as one step (none when nothing changed).
    void Group()
    {
        TGR32_HistoryChange change(FHistory);
        FRef.Begin();
        const int count = Pick(5);
        for (int i = 0; i < count; ++i) {
            if (Pick(3) == 0) {
                Command([this] { AnyChange(); });
            } else if (Pick(4) == 0) {
                // A failing inner command: the outer one carries on and keeps what it did.
                try {
                    TGR32_HistoryChange inner(FHistory);
                    FRef.Begin();
                    AnyChange();
                    FRef.End(false);
                    throw std::runtime_error("inner");
                } catch (const std::runtime_error&) {
                }
            } else {
                AnyChange();
            }
        }
        change.Commit();
        FRef.End(true);
    }

    // Some changes, then an exception: nothing of it may remain.
    void FailedGroup()
    {
        FRef.Begin();
        try {
            TGR32_HistoryChange change(FHistory);
            const int count = 1 + Pick(3);
            for (int i = 0; i < count; ++i)
                AnyChange();
            throw std::runtime_error("failed");
        } catch (const std::runtime_error&) {
        }
        FRef.End(false);
    }

    TModelItem* AliveItem(int& AId)
    {
        const std::vector<int> ids = FRef.AliveIds();
        if (ids.empty())
            return nullptr;
        AId = ids[size_t(Pick(int(ids.size())))];
        TModelItem* item = FModel.Find(AId);
        EXPECT_TRUE(item && !item->Deleted()) << "item " << AId << " should be alive";
        return item && !item->Deleted() ? item : nullptr;
    }

    void ChangeOne()
    {
        int id = 0;
        TModelItem* item = AliveItem(id);
        if (!item) {
            CreateOne();
            return;
        }
        TReference::TItem& ref = FRef.Change(id);
        switch (Pick(3)) {
        case 0: {
            const int64_t value = Pick(1000) - 500;
            item->SetInt(value);
            ref.Int = value;
            break;
        }
        case 1: {
            const float value = float(Pick(1000)) / 8.0f;
            item->SetFloat(value);
            ref.Float = value;
            break;
        }
        default: {
            const QString value = QString::number(Pick(1000), 36);
            item->SetText(value);
            ref.Text = value;
            break;
        }
        }
    }

    void CreateOne()
    {
        const int id = ++FLastId;
        FModel.Create(id);
        FRef.Create(id);
    }

    void DeleteOne()
    {
        int id = 0;
        TModelItem* item = AliveItem(id);
        if (!item)
            return;
        FModel.Delete(item);
        FRef.Delete(id);
    }

    TGR32_History& FHistory;
    TModel& FModel;
    TReference& FRef;
    std::mt19937 FRandom;
    int FLastId = 0;
};

// The real document against the reference: the same live items with the same values, the same items still held,
// no item alive that is not held, and a log of the same shape.
void ExpectSameDocument(const TGR32_History& AHistory, const TModel& AModel, const TReference& ARef)
{
    std::set<int> held;
    for (const TModelItem* item : AModel.Items()) {
        held.insert(item->Id());
        if (item->Deleted())
            continue;
        const auto found = ARef.State.find(item->Id());
        ASSERT_TRUE(found != ARef.State.end() && !found->second.Deleted) << "item " << item->Id() << " is alive";
        EXPECT_EQ(item->Int(), found->second.Int) << "item " << item->Id();
        EXPECT_EQ(item->Float(), found->second.Float) << "item " << item->Id();
        EXPECT_EQ(item->Text(), found->second.Text) << "item " << item->Id();
    }
    for (const int id : ARef.AliveIds()) {
        const TModelItem* item = AModel.Find(id);
        ASSERT_TRUE(item && !item->Deleted()) << "item " << id << " should be alive";
    }
    ASSERT_EQ(held, ARef.Physical);
    ASSERT_EQ(TModelItem::Alive, int(held.size()));
    ASSERT_EQ(AHistory.Index(), ARef.Index);
    ASSERT_EQ(AHistory.Count(), int(ARef.Count()));
    ASSERT_EQ(AHistory.ActiveNote(), nullptr);
    ASSERT_TRUE(AHistory.Enable());
}

TEST(HistoryModel, RandomCommandsUndoAndRedoMatchAReplayWithoutHistory)
{
    constexpr int steps = 1500;
    for (const unsigned seed : {1u, 2u, 3u, 17u, 2024u, 99991u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        {
            TGR32_History history;
            history.SetEnable(true);
            const int depth = 2 + int(seed % 5);
            history.SetDepth(depth);
            TReference reference;
            reference.Depth = depth;
            TModel model(history);
            TDriver driver(history, model, reference, seed);
            for (int step = 0; step < steps; ++step) {
                SCOPED_TRACE(testing::Message() << "step " << step);
                driver.Step();
                ExpectSameDocument(history, model, reference);
                if (testing::Test::HasFatalFailure() || testing::Test::HasNonfatalFailure())
                    return;
            }
            // Everything that can still be undone and redone, once more end to end.
            while (history.UndoEnable()) {
                history.Undo();
                reference.Undo();
            }
            ExpectSameDocument(history, model, reference);
            while (history.RedoEnable()) {
                history.Redo();
                reference.Redo();
            }
            ExpectSameDocument(history, model, reference);
        }
        EXPECT_EQ(TModelItem::Alive, 0);
    }
}

} // namespace
