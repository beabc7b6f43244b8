/*
 * Tests the scoped history change: a committed command becomes one undoable step, and a failure or
 * a missing commit takes every change back. Nested scopes fold into the outermost, a scope opened
 * while history is off leaves an outer change alone, and a scope can carry a target with its
 * handler. The fixture owns one enabled history and two probes recorded in it. `Command` changes
 * both probes inside one scope.
 */
#include "TGR32_HistoryChange.h"
#include "TGR32_History.h"
#include "TProbe.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class HistoryChangeTest : public ::testing::Test
{
protected:
    // History is enabled for every test, so scopes opened by the fixture record changes.
    HistoryChangeTest() { History.SetEnable(true); }

    // A command that changes both probes, failing halfway when asked to.
    void Command(int64_t AValue, bool AFail, bool ACommitFirst = false)
    {
        // `A` is changed before the optional failure and `B` only after it. So a partial change
        // shows up as `A` moved and `B` not.
        TGR32_HistoryChange change(History);
        A.SetValue(AValue);
        if (ACommitFirst)
            change.Commit();
        if (AFail)
            throw std::runtime_error("command failed");
        B.SetValue(AValue);
        change.Commit();
    }

    TGR32_History History;
    TProbe A{History, QStringLiteral("a")};
    TProbe B{History, QStringLiteral("b")};
};

TEST_F(HistoryChangeTest, ACommittedCommandIsOneStep)
{
    Command(5, false);
    ASSERT_EQ(History.Count(), 1);
    // One step holds both probes as its two targets.
    EXPECT_EQ(History.Note(0)->TargetCount(), 2);
    History.Undo();
    EXPECT_EQ(A.Value(), 0);
    EXPECT_EQ(B.Value(), 0);
    History.Redo();
    EXPECT_EQ(A.Value(), 5);
    EXPECT_EQ(B.Value(), 5);
}

TEST_F(HistoryChangeTest, AFailedCommandLeavesNoStepAndNoPartialChange)
{
    Command(1, false);
    // Both ways the failing command leaves history on one step at index 1, with no open note and a
    // zero reference count. This holds even when the command committed before throwing.
    for (const bool commitFirst : {false, true}) {
        SCOPED_TRACE(commitFirst ? "committed before the failure" : "never committed");
        EXPECT_THROW(Command(2, true, commitFirst), std::runtime_error);
        EXPECT_EQ(A.Value(), 1);
        EXPECT_EQ(B.Value(), 1);
        EXPECT_EQ(History.Count(), 1);
        EXPECT_EQ(History.Index(), 1);
        EXPECT_EQ(History.ActiveNote(), nullptr);
        EXPECT_EQ(History.ActiveRef(), 0);
    }
    {
        TGR32_HistoryChange forgotten(History); // no exception, no commit: still taken back
        A.SetValue(3);
    }
    EXPECT_EQ(A.Value(), 1);
    EXPECT_EQ(History.Count(), 1);
}

TEST_F(HistoryChangeTest, NestedScopesGroupIntoTheOutermost)
{
    {
        // The outer scope collects all three inner commands. The third sets `A` to 3 and then
        // throws before `B` changes.
        TGR32_HistoryChange outer(History);
        Command(1, false);
        Command(2, false);
        // An inner failure that the outer command handles does not decide for it.
        EXPECT_THROW(Command(3, true), std::runtime_error);
        // After the inner failure the outer scope is still open at count 1, and its later commit
        // keeps `A` at 3 with `B` at 2.
        EXPECT_EQ(History.ActiveRef(), 1);
        outer.Commit();
    }
    ASSERT_EQ(History.Count(), 1);
    EXPECT_EQ(A.Value(), 3);
    EXPECT_EQ(B.Value(), 2);
    History.Undo();
    EXPECT_EQ(A.Value(), 0);
    EXPECT_EQ(B.Value(), 0);
}

TEST_F(HistoryChangeTest, AScopeOpenedWhileOffClosesNothing)
{
    // An outer change is opened while history is enabled. The scope below is built after
    // disabling, so it is inactive, and its commit after re-enabling must not close the outer
    // change.
    ASSERT_TRUE(History.BeginChange());
    History.SetEnable(false);
    {
        TGR32_HistoryChange change(History);
        EXPECT_FALSE(change.Active());
        History.SetEnable(true);
        change.Commit();
    }
    EXPECT_EQ(History.ActiveRef(), 1); // the outer change is still open
    History.EndChange(false);
    EXPECT_EQ(History.ActiveRef(), 0);

    // A scope on no history is inactive, and `SetValue` can still be called on it.
    TGR32_HistoryChange none(nullptr);
    EXPECT_FALSE(none.Active());
    none.SetValue(QStringLiteral("k"), int64_t(1), int64_t(0));
}

TEST_F(HistoryChangeTest, AScopeCanCarryTheTargetAndHandler)
{
    {
        // The scope is given the probe and its event. `SetValue` records the probe's key with the
        // new value 9 and the current value, and undo and redo run through that handler.
        TGR32_HistoryChange change(History, &A, A.Event());
        EXPECT_TRUE(change.Active());
        change.SetValue(A.Key(), int64_t(9), A.Value());
        change.Commit();
    }
    ASSERT_EQ(History.Count(), 1);
    History.Undo();
    History.Redo();
    EXPECT_EQ(A.Value(), 9);
}

} // namespace
