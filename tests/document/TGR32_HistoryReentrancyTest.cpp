#include "EGR32_ZelException.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TProbe.h"
#include "TZelLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Switches the program's log on into a temporary folder for the duration of a test.
class TLogCapture
{
public:
    TLogCapture() : FPrevious(TZelLog::Folder())
    {
        TZelLog::SetFolder(FDir.path());
        QFile marker(FDir.filePath(QStringLiteral("log.txt")));
        marker.open(QIODevice::WriteOnly);
    }
    ~TLogCapture() { TZelLog::SetFolder(FPrevious); }
    QString Text() const
    {
        QFile file(TZelLog::CurrentFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir FDir;
    QString FPrevious;
};

class HistoryReentrancyTest : public ::testing::Test
{
protected:
    HistoryReentrancyTest() { History.SetEnable(true); }

    // Asserts the history is usable: on, nothing open, and a new change still records and undoes.
    void ExpectIntact()
    {
        EXPECT_TRUE(History.Enable());
        EXPECT_EQ(History.ActiveNote(), nullptr);
        EXPECT_EQ(History.ActiveRef(), 0);
        TProbe fresh(History, QStringLiteral("fresh"));
        const int count = History.Count();
        fresh.SetValue(1);
        EXPECT_EQ(History.Count(), std::min(count + 1, History.Depth()));
        History.Undo();
        EXPECT_EQ(fresh.Value(), 0);
    }

    TGR32_History History;
    QStringList Journal;
};

TEST_F(HistoryReentrancyTest, AThrowingHandlerEndsTheRunIsLoggedAndLeavesTheHistoryIntact)
{
    TLogCapture log;
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    {
        TGR32_HistoryChange change(History);
        a.SetValue(1);
        b.SetValue(1);
        change.Commit();
    }
    b.OnEvent = [](TGR32_HistoryNote&, TGR32_HistoryObject*&, TGR32_HistoryNoteMode AMode) {
        if (AMode == hnmUndo)
            throw EGR32_ZelException(QStringLiteral("disk on fire"));
    };
    History.Undo();
    // b's handler threw on the first call: a's handler and the target a were skipped.
    EXPECT_EQ(Journal, QStringList({"b:b:hnmUndo"}));
    EXPECT_EQ(History.Index(), 0);
    EXPECT_EQ(a.Value(), 1);
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("TProbe"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("hnmUndo"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("disk on fire"))) << text.toStdString();

    // Other kinds of exceptions are logged too, and redo still works afterwards.
    b.OnEvent = [](TGR32_HistoryNote&, TGR32_HistoryObject*&, TGR32_HistoryNoteMode) { throw 42; };
    History.Redo();
    EXPECT_EQ(History.Index(), 1);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("hnmRedo")));
    b.OnEvent = nullptr;
    ExpectIntact();
}

TEST_F(HistoryReentrancyTest, AThrowingHandlerWhileRevertingStillFreesTheStep)
{
    TLogCapture log;
    TProbe probe(History, QStringLiteral("p"));
    probe.OnEvent = [](TGR32_HistoryNote&, TGR32_HistoryObject*&, TGR32_HistoryNoteMode) {
        throw std::runtime_error("nope");
    };
    std::weak_ptr<int> watch;
    {
        auto payload = std::make_shared<int>(1);
        watch = payload;
        TGR32_HistoryChange change(History, &probe, probe.Event());
        change.SetValue(QStringLiteral("payload"), TGR32_HistoryRef::Owned(payload), TGR32_HistoryRef());
        // not committed: reverted, with a handler that throws both while undoing and while freeing
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(History.Count(), 0);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("hnmDestroy")));
    probe.OnEvent = nullptr;
    ExpectIntact();
}

TEST_F(HistoryReentrancyTest, ThrowingHandlersDoNotStopTrimmingOrClearing)
{
    TLogCapture log;
    History.SetDepth(2);
    TProbe a(History, QStringLiteral("a"), &Journal);
    a.OnEvent = [](TGR32_HistoryNote&, TGR32_HistoryObject*&, TGR32_HistoryNoteMode) {
        throw std::runtime_error("always");
    };
    for (int i = 1; i <= 4; ++i)
        a.SetValue(i);
    EXPECT_EQ(History.Count(), 2);
    EXPECT_EQ(History.Index(), 2);
    History.Clear();
    EXPECT_EQ(History.Count(), 0);
    EXPECT_EQ(Journal.count(), 2 * 2 + 2); // apply and destroy for two trimmed steps, destroy for two cleared
    EXPECT_TRUE(log.Text().contains(QStringLiteral("hnmApply")));
    a.OnEvent = nullptr;
    ExpectIntact();
}

TEST_F(HistoryReentrancyTest, RebuildHandlerExceptionsAreLogged)
{
    TLogCapture log;
    History.SetOnRebuild([](TGR32_History&) { throw std::runtime_error("repaint failed"); });
    TProbe probe(History, QStringLiteral("p"));
    probe.SetValue(1);
    EXPECT_EQ(History.Count(), 1);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("repaint failed")));
    History.SetOnRebuild(nullptr);
    ExpectIntact();
}

// A handler that frees its target while a step becomes permanent or is discarded: the target's destructor calls
// Clear(Target) on the same history, which must forget the target everywhere (other steps included) without
// disturbing the step being run or freed.
TEST_F(HistoryReentrancyTest, AHandlerMayFreeItsTargetWhoseDestructorClearsIt)
{
    for (const TGR32_HistoryNoteMode mode : {hnmApply, hnmAbout}) {
        SCOPED_TRACE(HistoryNoteModeName(mode).toStdString());
        History.Clear();
        History.SetDepth(100);
        Journal.clear();
        TProbe other(History, QStringLiteral("o"), &Journal);
        TProbe third(History, QStringLiteral("t"));
        auto victim = std::make_unique<TProbe>(History, QStringLiteral("v"), &Journal);
        const int alive = TProbe::Alive;
        victim->OnEvent = [&victim, mode](TGR32_HistoryNote&, TGR32_HistoryObject*& ATarget,
                                          TGR32_HistoryNoteMode AMode) {
            if (AMode == mode && ATarget == victim.get()) {
                ATarget = nullptr;
                victim.reset();
            }
        };
        // Three steps, all with both objects: the victim's handler is the newest in each, so it runs first.
        for (int i = 1; i <= 3; ++i) {
            TGR32_HistoryChange change(History);
            other.SetValue(i);
            victim->SetValue(i);
            change.Commit();
        }
        QStringList expected;
        if (mode == hnmApply) {
            Journal.clear();
            History.SetDepth(2); // the oldest step becomes permanent
            expected = QStringList({"v:v:hnmApply", "o:o:hnmApply", "o:o:hnmDestroy"});
        } else {
            History.Undo();
            History.Undo();
            Journal.clear();
            third.SetValue(1); // the two undone steps are discarded, newest first
            expected =
                QStringList({"v:v:hnmAbout", "o:o:hnmAbout", "o:o:hnmDestroy", "o:o:hnmAbout", "o:o:hnmDestroy"});
        }
        // Once the victim was gone, its handler was called no more, not even for the other target.
        EXPECT_EQ(Journal, expected);
        EXPECT_EQ(victim, nullptr);
        EXPECT_EQ(TProbe::Alive, alive - 1);
        EXPECT_TRUE(History.Note(0) != nullptr);
        for (int i = 0; i < History.Count(); ++i) {
            EXPECT_EQ(History.Note(i)->TargetCount(), 1);
            EXPECT_EQ(History.Note(i)->EventCount(), 1);
        }
        // What is left undoes and redoes without touching the freed object.
        while (History.UndoEnable())
            History.Undo();
        while (History.RedoEnable())
            History.Redo();
        EXPECT_EQ(other.Value(), mode == hnmApply ? 3 : 1);
        EXPECT_EQ(History.ActiveNote(), nullptr);
        EXPECT_TRUE(History.Enable());
    }
}

// Objects that only a step refers to are freed by its handler when the step is freed.
TEST_F(HistoryReentrancyTest, AHandlerMayFreeItsTargetWhileTheStepIsDestroyed)
{
    auto victim = std::make_unique<TProbe>(History, QStringLiteral("v"), &Journal);
    victim->OnEvent = [&victim](TGR32_HistoryNote&, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode) {
        if (AMode == hnmDestroy) {
            ATarget = nullptr;
            victim.reset();
        }
    };
    victim->SetValue(1);
    victim->SetValue(2); // same target in a second, newer step
    History.Clear();
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(Journal, QStringList({"v:v:hnmDestroy"})); // the older step had already forgotten it
    ExpectIntact();
}

// A handler that asks for a change of the log while a step is being undone: the step must not be cut from under
// its own run. The cut happens once the undo is over.
TEST_F(HistoryReentrancyTest, ChangesOfTheLogAskedForByAHandlerWaitForTheRunToEnd)
{
    TProbe a(History, QStringLiteral("a"), &Journal);
    TProbe b(History, QStringLiteral("b"), &Journal);
    {
        TGR32_HistoryChange change(History);
        a.SetValue(1);
        b.SetValue(1);
        change.Commit();
    }
    b.OnEvent = [this, &a](TGR32_HistoryNote&, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode) {
        if (AMode == hnmUndo && ATarget == &a) {
            History.Clear(&a); // forgets a at once (the rest of this run skips it), cuts later
            History.Undo();    // nothing to undo once the cut is done
        }
    };
    History.Undo();
    EXPECT_EQ(Journal, QStringList({"b:b:hnmUndo", "a:b:hnmUndo", "b:a:hnmUndo", "b:b:hnmAbout", "b:b:hnmDestroy"}));
    EXPECT_EQ(History.Count(), 0);
    EXPECT_EQ(History.Index(), 0);
    EXPECT_EQ(a.Value(), 1);
    EXPECT_EQ(b.Value(), 0);
    b.OnEvent = nullptr;
    ExpectIntact();
}

// A handler that records a change of its own (switching the history on behind the run's back) gets its step added
// after the run, not in the middle of it.
TEST_F(HistoryReentrancyTest, AStepRecordedByAHandlerIsAddedAfterTheRun)
{
    TProbe a(History, QStringLiteral("a"));
    TProbe side(History, QStringLiteral("side"));
    a.SetValue(1);
    a.SetValue(2);
    a.OnEvent = [this, &side](TGR32_HistoryNote&, TGR32_HistoryObject*&, TGR32_HistoryNoteMode AMode) {
        if (AMode == hnmUndo) {
            History.SetEnable(true);
            side.SetValue(side.Value() + 1);
        }
    };
    History.Undo();
    // The undone step was cut when the side step was added: 1 (a) + 1 (side).
    EXPECT_EQ(History.Count(), 2);
    EXPECT_EQ(History.Index(), 2);
    EXPECT_EQ(a.Value(), 1);
    EXPECT_EQ(side.Value(), 1);
    a.OnEvent = nullptr;
    ExpectIntact();
}

} // namespace
