/*
 * Exercises the undo history with gtest: recording steps through TProbe setters and TModel items,
 * undo and redo, the depth limit that makes old steps permanent, discarding the redo branch,
 * grouping nested changes, clearing, adding and removing steps by hand, rebuild notices, and
 * settings tags. Most tests use the HistoryTest fixture, whose history is switched on and counts
 * rebuild notices. Probes built with &Journal append one entry per handler call. Going by the
 * nested-change test, each entry reads as handler owner, then target, then mode, so tests can
 * compare the exact order of calls.
 */
#include "TGR32_History.h"
#include "TGR32_HistoryNote.h"
#include "TModel.h"
#include "TModelItem.h"
#include "TProbe.h"
#include "TZelSonTag.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>
#include <thread>
#include <vector>

namespace {

// An enabled history with a journal of handler calls and a count of rebuild notices.
class HistoryTest : public ::testing::Test
{
protected:
    // A new history starts off (see StartsDisabledAndRecordsNothingWhileOff), so it is switched on
    // here. The rebuild handler is registered with the fixture as owner, which
    // RebuildHandlerIsToldOfChanges reads back through OnRebuildOwner.
    HistoryTest()
    {
        History.SetEnable(true);
        History.SetOnRebuild([this](TGR32_History&) { ++Rebuilds; }, this);
    }

    TGR32_History History;
    QStringList Journal;
    // Raised by each rebuild notice; tests read it as a difference from an earlier value, or reset
    // it first, rather than trusting its absolute value.
    int Rebuilds = 0;
};

TEST(HistoryBasics, StartsDisabledAndRecordsNothingWhileOff)
{
    TGR32_History history;
    EXPECT_FALSE(history.Enable());
    // Defaults of a fresh history: depth 100 and an empty log, so neither undo nor redo is
    // possible.
    EXPECT_EQ(history.Depth(), 100);
    EXPECT_EQ(history.Index(), 0);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_FALSE(history.UndoEnable());
    EXPECT_FALSE(history.RedoEnable());

    TProbe probe(history, QStringLiteral("p"));
    // BeginChange reports false while the history is off, so no step opens and ActiveNote stays
    // null.
    EXPECT_FALSE(history.BeginChange(&probe, probe.Event()));
    EXPECT_EQ(history.ActiveNote(), nullptr);
    probe.SetValue(5); // Begin/SetValue/End while off: the setter works, nothing is recorded
    EXPECT_EQ(probe.Value(), 5);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.ActiveRef(), 0);

    // A step of a switched-off history ignores SetValue too.
    TGR32_HistoryNote note(&history);
    // Even a note built directly on the history drops values while the history is off, so
    // ValueCount stays 0.
    note.SetValue(QStringLiteral("k"), int64_t(1), int64_t(0));
    EXPECT_EQ(note.ValueCount(), 0);

    // Steps are kept, but cannot be undone, while the history is off.
    history.SetEnable(true);
    probe.SetValue(6);
    history.SetEnable(false);
    // Switching off keeps the one recorded step (Count 1), yet UndoEnable reports false.
    EXPECT_EQ(history.Count(), 1);
    EXPECT_FALSE(history.UndoEnable());
}

TEST(HistoryBasics, GenNameIsAUniqueIncreasingNumberAcrossThreads)
{
    const qlonglong first = TGR32_History::GenName().toLongLong();
    const qlonglong second = TGR32_History::GenName().toLongLong();
    EXPECT_GT(first, 0);
    // Consecutive calls give consecutive numbers, so a second call yields exactly first + 1.
    EXPECT_EQ(second, first + 1);

    constexpr int threads = 4;
    constexpr int perThread = 2000;
    std::vector<QStringList> names(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&names, t] {
            for (int i = 0; i < perThread; ++i)
                names[size_t(t)].append(TGR32_History::GenName());
        });
    for (auto& worker : workers)
        worker.join();
    QSet<QString> all;
    for (const auto& list : names)
        for (const auto& name : list)
            all.insert(name);
    // Four threads taking 2000 names each must give 8000 distinct names, so no name may be handed
    // out twice under concurrency.
    EXPECT_EQ(all.size(), threads * perThread);

    // Objects take a name of their own, copies included.
    TGR32_HistoryObject a;
    // Copy construction and copy assignment both leave each object with its own name.
    TGR32_HistoryObject b(a);
    EXPECT_NE(a.HistoryName(), b.HistoryName());
    b = a;
    EXPECT_NE(a.HistoryName(), b.HistoryName());
    // HistoryKey joins the object's name and the property with a dot.
    EXPECT_EQ(a.HistoryKey(QStringLiteral("Angle")), a.HistoryName() + QStringLiteral(".Angle"));
}

TEST_F(HistoryTest, UndoAndRedoPutValuesBack)
{
    TProbe probe(History, QStringLiteral("p"));
    probe.SetValue(1);
    probe.SetValue(2);
    ASSERT_EQ(History.Count(), 2);
    EXPECT_EQ(History.Index(), 2);
    EXPECT_TRUE(History.UndoEnable());
    EXPECT_FALSE(History.RedoEnable());

    History.Undo();
    EXPECT_EQ(probe.Value(), 1);
    History.Undo();
    EXPECT_EQ(probe.Value(), 0);
    EXPECT_FALSE(History.UndoEnable());
    EXPECT_TRUE(History.RedoEnable());
    History.Undo(); // nothing left to undo
    EXPECT_EQ(History.Index(), 0);

    History.Redo();
    EXPECT_EQ(probe.Value(), 1);
    History.Redo();
    EXPECT_EQ(probe.Value(), 2);
    History.Redo(); // nothing left to redo
    EXPECT_EQ(History.Index(), 2);
    EXPECT_EQ(History.Count(), 2);
}

TEST_F(HistoryTest, DepthThreeMakesTheOldestOfFourStepsPermanent)
{
    History.SetDepth(3);
    std::vector<std::unique_ptr<TProbe>> probes;
    for (int i = 1; i <= 4; ++i)
        probes.push_back(std::make_unique<TProbe>(History, QStringLiteral("p%1").arg(i), &Journal));
    for (int i = 0; i < 3; ++i)
        probes[size_t(i)]->SetValue(10 + i);
    EXPECT_TRUE(Journal.isEmpty());

    probes[3]->SetValue(13);
    // With depth 3, the fourth step pushes the oldest one out. Its handler is called with hnmApply
    // and then hnmDestroy, and Note(0) becomes p2's step.
    EXPECT_EQ(Journal, QStringList({"p1:p1:hnmApply", "p1:p1:hnmDestroy"}));
    EXPECT_EQ(History.Count(), 3);
    EXPECT_EQ(History.Index(), 3);
    EXPECT_TRUE(History.Note(0)->HasTarget(probes[1].get()));

    // The oldest change is now permanent: undoing everything stops before it.
    while (History.UndoEnable())
        History.Undo();
    // p1 keeps 10 because its step is no longer in the log; p2 returns to 0 because its step is
    // now the oldest one that can be undone.
    EXPECT_EQ(probes[0]->Value(), 10);
    EXPECT_EQ(probes[1]->Value(), 0);
}

TEST_F(HistoryTest, UndoThenANewChangeDiscardsTheUndoneStep)
{
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    a.SetValue(1);
    a.SetValue(2);
    History.Undo();
    Journal.clear();

    b.SetValue(7);
    // Recording b's change first discards a's undone second step (hnmAbout, then hnmDestroy) and
    // then appends. That leaves Count 2: a's first step plus b's.
    EXPECT_EQ(Journal, QStringList({"a:a:hnmAbout", "a:a:hnmDestroy"}));
    EXPECT_EQ(History.Count(), 2);
    EXPECT_EQ(History.Index(), 2);
    EXPECT_FALSE(History.RedoEnable());
    // Discarding neither redoes nor undoes, so a keeps the value 1 it had after the undo.
    EXPECT_EQ(a.Value(), 1);
}

TEST_F(HistoryTest, AnUndoneCreationIsFreedByTheNextChange)
{
    TModel model(History);
    TModelItem* kept = model.Create(1);
    model.Create(2);
    EXPECT_EQ(TModelItem::Alive, 2);

    History.Undo();
    ASSERT_NE(model.Find(2), nullptr);
    // An undone creation only marks the item Deleted; the item stays findable so that a redo can
    // bring it back.
    EXPECT_TRUE(model.Find(2)->Deleted());
    History.Redo();
    EXPECT_FALSE(model.Find(2)->Deleted());
    History.Undo();

    // This new change cuts the undone creation of item 2, which frees the item: one live item and
    // two steps (create 1, set 5).
    kept->SetInt(5);
    EXPECT_EQ(model.Find(2), nullptr);
    EXPECT_EQ(TModelItem::Alive, 1);
    EXPECT_EQ(History.Count(), 2);
}

TEST_F(HistoryTest, APermanentDeletionFreesTheItem)
{
    History.SetDepth(3);
    TModel model(History);
    TModelItem* item = model.Create(1);
    TModelItem* other = model.Create(2);
    model.Delete(item);
    other->SetInt(1);
    other->SetInt(2);
    // The steps are create 1, create 2, delete 1, set 1 and set 2. With depth 3, the two creations
    // have fallen off, but the deletion is still in the log, so item 1 is still held.
    EXPECT_NE(model.Find(1), nullptr); // both creations became permanent; the deletion can still be undone
    other->SetInt(3);
    // The sixth step makes the deletion permanent as well, and item 1 is freed.
    EXPECT_EQ(model.Find(1), nullptr);
    EXPECT_EQ(TModelItem::Alive, 1);
}

TEST_F(HistoryTest, TwoChangesOfOnePropertyInOneStepUndoToTheFirstOldValue)
{
    TProbe probe(History, QStringLiteral("p"));
    probe.SetValue(3);
    ASSERT_TRUE(History.BeginChange());
    probe.SetValue(4);
    probe.SetValue(5);
    TGR32_HistoryValue redo, undo;
    // Inside one open step, setting 4 and then 5 keeps the first old value 3 as the undo value and
    // the latest value 5 as the redo value.
    ASSERT_TRUE(History.ActiveNote()->GetValue(probe.Key(), redo, undo));
    EXPECT_EQ(redo, TGR32_HistoryValue(int64_t(5)));
    EXPECT_EQ(undo, TGR32_HistoryValue(int64_t(3)));
    History.EndChange(true);
    ASSERT_EQ(History.Count(), 2);

    History.Undo();
    EXPECT_EQ(probe.Value(), 3);
    History.Redo();
    EXPECT_EQ(probe.Value(), 5);
}

TEST_F(HistoryTest, NestedChangesGroupIntoOneStepAndRunInOrder)
{
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    // ActiveRef counts the open BeginChange calls. The inner call raises it to 2, and the step is
    // added only when the outer EndChange closes it, which is why Count is still 0 after the first
    // EndChange.
    ASSERT_TRUE(History.BeginChange()); // no target, no handler: only keeps the step open
    a.SetValue(1);
    ASSERT_TRUE(History.BeginChange(&a, a.Event()));
    EXPECT_EQ(History.ActiveRef(), 2);
    b.SetValue(2);
    a.SetValue(3);
    History.EndChange(true);
    EXPECT_EQ(History.Count(), 0);
    History.EndChange(true);

    ASSERT_EQ(History.Count(), 1);
    EXPECT_EQ(History.ActiveNote(), nullptr);
    const TGR32_HistoryNote* note = History.Note(0);
    // Targets keep the order of their first registration: a, then b.
    EXPECT_EQ(note->Targets(), (std::vector<TGR32_HistoryObject*>{&a, &b}));
    EXPECT_EQ(note->EventCount(), 2); // a's handler registered three times, kept once
    EXPECT_EQ(note->ValueCount(), 2);

    // Targets newest first (oldest first for redo); for each target every handler, newest first.
    History.Undo();
    EXPECT_EQ(Journal, QStringList({"b:b:hnmUndo", "a:b:hnmUndo", "b:a:hnmUndo", "a:a:hnmUndo"}));
    EXPECT_EQ(a.Value(), 0);
    EXPECT_EQ(b.Value(), 0);
    Journal.clear();
    History.Redo();
    EXPECT_EQ(Journal, QStringList({"b:a:hnmRedo", "a:a:hnmRedo", "b:b:hnmRedo", "a:b:hnmRedo"}));
    EXPECT_EQ(a.Value(), 3);
    EXPECT_EQ(b.Value(), 2);
}

TEST_F(HistoryTest, HandlersAreKeptOncePerOwnerAndId)
{
    TProbe a(History, QStringLiteral("a"));
    TProbe b(History, QStringLiteral("b"));
    const auto noop = [](TGR32_HistoryNote&, TGR32_HistoryObject*&, TGR32_HistoryNoteMode) {};
    static const char tag = 0;
    ASSERT_TRUE(History.BeginChange(&a, a.Event()));
    History.BeginChange(&a, a.Event());                                       // same owner and method: duplicate
    History.BeginChange(&b, b.Event());                                       // same method, another owner: kept
    History.BeginChange(&a, TGR32_HistoryEvent{noop, &a, &tag});              // same owner, another id: kept
    History.BeginChange(&a, TGR32_HistoryEvent{noop, &a, &tag});              // duplicate
    History.BeginChange(nullptr, TGR32_HistoryEvent{noop, nullptr, nullptr}); // anonymous: always kept
    History.BeginChange(nullptr, TGR32_HistoryEvent{noop, nullptr, nullptr});
    History.BeginChange(nullptr, TGR32_HistoryEvent{}); // no handler at all
    // Five of the eight calls leave a handler: a's method, b's method, the lambda owned by a with
    // id &tag, and both anonymous lambdas. The empty event adds none, and null targets add no
    // target, so only a and b are targets.
    EXPECT_EQ(History.ActiveNote()->EventCount(), 5);
    EXPECT_EQ(History.ActiveNote()->TargetCount(), 2);
    for (int i = 0; i < 8; ++i)
        History.EndChange(true);
    EXPECT_EQ(History.ActiveNote(), nullptr);
    EXPECT_EQ(History.Count(), 0); // no key: not kept
}

TEST_F(HistoryTest, AnIncompleteOrInvalidStepIsUndoneAndFreed)
{
    struct TCase {
        const char* Name;
        bool Target;
        bool Handler;
        bool Key;
        bool Valid;
        QStringList Calls;
    };
    // Each case opens one step and ends it. A step ended as invalid, or one that holds no value,
    // is taken back with hnmUndo and freed with hnmDestroy; without a target or a handler, no call
    // is journaled. In no case is a step kept, and every case sends a rebuild notice.
    const std::vector<TCase> cases = {
        {"invalid", true, true, true, false, {"p:p:hnmUndo", "p:p:hnmDestroy"}},
        {"no key", true, true, false, true, {"p:p:hnmUndo", "p:p:hnmDestroy"}},
        {"no target", false, true, true, true, {}},
        {"no handler", true, false, true, true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProbe probe(History, QStringLiteral("p"), &Journal);
        Journal.clear();
        const int rebuilds = Rebuilds;
        ASSERT_TRUE(History.BeginChange(c.Target ? &probe : nullptr, c.Handler ? probe.Event() : TGR32_HistoryEvent{}));
        if (c.Key)
            History.SetValue(probe.Key(), int64_t(9), probe.Value());
        History.EndChange(c.Valid);
        EXPECT_EQ(History.Count(), 0);
        EXPECT_EQ(History.ActiveNote(), nullptr);
        EXPECT_EQ(History.ActiveRef(), 0);
        EXPECT_EQ(Journal, c.Calls);
        EXPECT_GT(Rebuilds, rebuilds);
    }

    // A setter's partial change inside a failed command is taken back.
    TProbe probe(History, QStringLiteral("q"));
    ASSERT_TRUE(History.BeginChange());
    probe.SetValue(4);
    EXPECT_EQ(probe.Value(), 4);
    // Ending as failed takes back what the setter recorded, so the value returns from 4 to 0.
    History.EndChange(false);
    EXPECT_EQ(probe.Value(), 0);
    EXPECT_EQ(History.Count(), 0);
}

TEST_F(HistoryTest, ClearOfATargetForgetsItAndCutsTheRedoBranch)
{
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    // The log becomes: step 0 with a and b, step 1 with a=2, step 2 with b=2. The undo leaves step
    // 2 as the redo branch.
    History.BeginChange();
    a.SetValue(1);
    b.SetValue(1);
    History.EndChange(true);
    a.SetValue(2);
    b.SetValue(2);
    History.Undo();
    Journal.clear();

    // Clear(&a) discards the redo branch (b's step: hnmAbout, then hnmDestroy) and removes a from
    // every step. That leaves step 0 with only b, and step 1 with no target and no handler.
    History.Clear(&a);
    EXPECT_EQ(Journal, QStringList({"b:b:hnmAbout", "b:b:hnmDestroy"}));
    ASSERT_EQ(History.Count(), 2);
    EXPECT_EQ(History.Index(), 2);
    EXPECT_EQ(History.Note(0)->Targets(), (std::vector<TGR32_HistoryObject*>{&b}));
    EXPECT_EQ(History.Note(0)->EventCount(), 1);
    EXPECT_EQ(History.Note(1)->TargetCount(), 0);
    EXPECT_EQ(History.Note(1)->EventCount(), 0);

    // a is no longer touched by undo; b still is.
    Journal.clear();
    History.Undo();
    History.Undo();
    // Undoing step 1 calls nothing because the step is empty; undoing step 0 reaches only b.
    EXPECT_EQ(Journal, QStringList({"b:b:hnmUndo"}));
    EXPECT_EQ(a.Value(), 2);
    EXPECT_EQ(b.Value(), 0);
}

TEST_F(HistoryTest, ClearFreesEveryStepNewestFirst)
{
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    TProbe c(History, QStringLiteral("c"), &Journal);
    a.SetValue(1);
    b.SetValue(1);
    c.SetValue(1);
    History.Undo();
    Journal.clear();
    History.Clear(nullptr);
    // Clear frees every step, the undone c step included, from the newest to the oldest, with
    // hnmDestroy only.
    EXPECT_EQ(Journal, QStringList({"c:c:hnmDestroy", "b:b:hnmDestroy", "a:a:hnmDestroy"}));
    EXPECT_EQ(History.Count(), 0);
    EXPECT_EQ(History.Index(), 0);
    EXPECT_EQ(c.Value(), 0); // freeing undoes nothing
}

TEST_F(HistoryTest, SetDepthTrimsAtOnce)
{
    struct TCase {
        const char* Name;
        int Undos;
        int Depth;
        QStringList Calls;
        int Count;
        int Index;
        std::vector<int64_t> ValuesAfterRedo; // of s1..s4, once what is left has been redone
    };
    // Trimming to the depth first drops applied steps from the oldest (hnmApply, hnmDestroy), then
    // undone steps from the newest (hnmAbout, hnmDestroy). In "mixed", three undos leave only s1
    // applied. Depth 1 makes s1 permanent and then drops s4 and s3, keeping s2 undone at index 0,
    // so redo restores only s2.
    const std::vector<TCase> cases = {
        {"all applied",
         0,
         2,
         {"s1:s1:hnmApply", "s1:s1:hnmDestroy", "s2:s2:hnmApply", "s2:s2:hnmDestroy"},
         2,
         2,
         {1, 2, 3, 4}},
        {"applied go first",
         2,
         2,
         {"s1:s1:hnmApply", "s1:s1:hnmDestroy", "s2:s2:hnmApply", "s2:s2:hnmDestroy"},
         2,
         0,
         {1, 2, 3, 4}},
        {"then the newest undone",
         4,
         2,
         {"s4:s4:hnmAbout", "s4:s4:hnmDestroy", "s3:s3:hnmAbout", "s3:s3:hnmDestroy"},
         2,
         0,
         {1, 2, 0, 0}},
        {"mixed",
         3,
         1,
         {"s1:s1:hnmApply", "s1:s1:hnmDestroy", "s4:s4:hnmAbout", "s4:s4:hnmDestroy", "s3:s3:hnmAbout",
          "s3:s3:hnmDestroy"},
         1,
         0,
         {1, 2, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        History.Clear();
        History.SetDepth(100);
        std::vector<std::unique_ptr<TProbe>> probes;
        for (int i = 1; i <= 4; ++i) {
            probes.push_back(std::make_unique<TProbe>(History, QStringLiteral("s%1").arg(i), &Journal));
            probes.back()->SetValue(i);
        }
        for (int i = 0; i < c.Undos; ++i)
            History.Undo();
        Journal.clear();
        History.SetDepth(c.Depth);
        EXPECT_EQ(Journal, c.Calls);
        EXPECT_EQ(History.Count(), c.Count);
        EXPECT_EQ(History.Index(), c.Index);
        // What is left still undoes and redoes the right objects.
        while (History.RedoEnable())
            History.Redo();
        std::vector<int64_t> values;
        for (const auto& probe : probes)
            values.push_back(probe->Value());
        EXPECT_EQ(values, c.ValuesAfterRedo);
        History.Clear();
    }
}

TEST_F(HistoryTest, SetIndexCutsTheRedoBranchWithoutUndoing)
{
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    TProbe c(History, QStringLiteral("c"), &Journal);
    a.SetValue(1);
    b.SetValue(1);
    c.SetValue(1);
    Journal.clear();
    // Steps above index 1 are cut from the newest with hnmAbout and hnmDestroy, without hnmUndo,
    // so c keeps 1.
    History.SetIndex(1);
    EXPECT_EQ(Journal, QStringList({"c:c:hnmAbout", "c:c:hnmDestroy", "b:b:hnmAbout", "b:b:hnmDestroy"}));
    EXPECT_EQ(History.Count(), 1);
    EXPECT_EQ(History.Index(), 1);
    EXPECT_EQ(c.Value(), 1);
    History.SetIndex(5); // limited to the count
    EXPECT_EQ(History.Index(), 1);
}

TEST_F(HistoryTest, AddAndRemoveSteps)
{
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    a.SetValue(1);
    History.Undo();

    // A step made by hand is added like a recorded one: the redo branch goes first.
    auto note = std::make_unique<TGR32_HistoryNote>(&History);
    note->AddTarget(&b);
    note->AddEvent(b.Event());
    note->SetValue(b.Key(), int64_t(8), int64_t(0));
    TGR32_HistoryNote* added = note.get();
    Journal.clear();
    // Add cuts the redo branch (a's undone step) before appending, so the hand-made note becomes
    // Note(0), already applied, at index 1.
    History.Add(std::move(note));
    EXPECT_EQ(Journal, QStringList({"a:a:hnmAbout", "a:a:hnmDestroy"}));
    ASSERT_EQ(History.Count(), 1);
    EXPECT_EQ(History.Note(0), added);
    EXPECT_EQ(History.Index(), 1);
    History.Undo();
    History.Redo();
    EXPECT_EQ(b.Value(), 8);

    a.SetValue(2);
    b.SetValue(9);
    Journal.clear();
    // The log is b=8, a=2 and b=9 at index 3. Removing a's step frees it with hnmDestroy only and
    // lowers the index to 2.
    History.Remove(History.Note(1)); // below the index: the index follows
    EXPECT_EQ(Journal, QStringList({"a:a:hnmDestroy"}));
    EXPECT_EQ(History.Count(), 2);
    EXPECT_EQ(History.Index(), 2);
    // A null step is ignored, and the count stays 2.
    History.Remove(nullptr);
    EXPECT_EQ(History.Count(), 2);
}

TEST_F(HistoryTest, RebuildHandlerIsToldOfChanges)
{
    TProbe probe(History, QStringLiteral("p"));
    EXPECT_EQ(History.OnRebuildOwner(), this);
    Rebuilds = 0;
    probe.SetValue(1);
    EXPECT_GE(Rebuilds, 1);
    // Each of these actions must send at least one more rebuild notice.
    for (const auto& action :
         std::vector<std::function<void()>>{[&] { History.Undo(); }, [&] { History.Redo(); }, [&] { History.Clear(); },
                                            [&] { History.SetEnable(false); }}) {
        const int before = Rebuilds;
        action();
        EXPECT_GT(Rebuilds, before);
    }
    History.SetEnable(true);
    // With rebuild notices switched off, neither recording nor undoing reaches the handler.
    History.SetRebuildEnable(false);
    Rebuilds = 0;
    probe.SetValue(2);
    History.Undo();
    EXPECT_EQ(Rebuilds, 0);
}

// Settings are read and written under a tag of the editor settings file.
TEST(HistorySettings, LoadLimitsAndDefaults)
{
    struct TCase {
        const char* Enable;
        const char* Depth;
        bool ExpectEnable;
        int ExpectDepth;
    };
    // The table expects Enable on only for a nonzero integer, so "True" and "abc" are off. Depth
    // must stay within 3 to 100: "1" and "-4" rise to 3, "500" falls to 100, and empty text,
    // non-numbers and a number too large for an integer give 100.
    const std::vector<TCase> cases = {
        {"1", "1", true, 3},  {"0", "500", false, 100}, {"abc", "abc", false, 100},
        {"-1", "7", true, 7}, {"True", "3", false, 3},  {"2", "100", true, 100},
        {"", "", false, 100}, {"0", "-4", false, 3},    {"1", "99999999999999999999", true, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("Enable=") + c.Enable + " Depth=" + c.Depth);
        TGR32_History history;
        history.SetEnable(!c.ExpectEnable); // so that a missed tag shows
        TZelSonTag root;
        root.CreateTag(QStringLiteral("Enable"), QString::fromUtf8(c.Enable));
        root.CreateTag(QStringLiteral("Depth"), QString::fromUtf8(c.Depth));
        history.LoadSonTags(&root);
        EXPECT_EQ(history.Enable(), c.ExpectEnable);
        EXPECT_EQ(history.Depth(), c.ExpectDepth);
    }
}

TEST(HistorySettings, SaveWritesIntegersAndHooksSeeUnknownTags)
{
    class TSettingsHistory : public TGR32_History
    {
    public:
        QStringList Unknown;

    protected:
        void LoadSonTagsUnknown(TZelSonTag* ATag) override { Unknown.append(ATag->Name()); }
        void SaveSonTagsUnknown(TZelSonTag* AParent) const override
        {
            AParent->AddString(QStringLiteral("Extra"), QStringLiteral("x"));
        }
    };
    TSettingsHistory history;
    history.SetEnable(true);
    history.SetDepth(42);
    TZelSonTag saved;
    // SaveSonTags writes Enable and Depth as integer text, then calls the hook, so the hook's
    // Extra tag comes third.
    history.SaveSonTags(&saved);
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.FindValue(QStringLiteral("Enable")), QStringLiteral("1"));
    EXPECT_EQ(saved.FindValue(QStringLiteral("Depth")), QStringLiteral("42"));
    EXPECT_EQ(saved.Tag(2)->Name(), QStringLiteral("Extra"));

    TSettingsHistory loaded;
    loaded.LoadSonTags(&saved);
    EXPECT_TRUE(loaded.Enable());
    EXPECT_EQ(loaded.Depth(), 42);
    // On load, the tags the base class does not read reach LoadSonTagsUnknown; here that is only
    // Extra.
    EXPECT_EQ(loaded.Unknown, QStringList({"Extra"}));

    history.SetEnable(false);
    TZelSonTag off;
    history.SaveSonTags(&off);
    EXPECT_EQ(off.FindValue(QStringLiteral("Enable")), QStringLiteral("0"));
}

} // namespace
