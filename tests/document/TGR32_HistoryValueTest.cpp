/*
 * Checks the values a history step stores. TGR32_HistoryValue is a variant over none, integer,
 * bool, float, double, string, integer list and object reference, and it compares by kind and then
 * by contents. TGR32_HistoryRef hands an object back only as its own type and may share ownership
 * of it with the step. TGR32_HistoryNote looks up recorded pairs, and its single-value form
 * depends on whether the step is being run.
 */
#include "TGR32_HistoryValue.h"
#include "TGR32_History.h"
#include "TGR32_HistoryNote.h"
#include "TGR32_HistoryRef.h"
#include "TProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Two unrelated types, so that a reference to one can be asked for as the other.
struct TShape {
    int Sides = 0;
};
struct TSnapshot {
    QString Text;
};

TEST(HistoryValue, HoldsEveryKindAndComparesByKindAndContents)
{
    TShape shape;
    TShape other;
    const std::vector<TGR32_HistoryValue> values = {
        TGR32_HistoryValue(),
        TGR32_HistoryValue(int64_t(1)),
        TGR32_HistoryValue(true),
        TGR32_HistoryValue(1.0f),
        TGR32_HistoryValue(1.0),
        TGR32_HistoryValue(QStringLiteral("1")),
        TGR32_HistoryValue(std::vector<int64_t>{1, 2}),
        TGR32_HistoryValue(TGR32_HistoryRef::Of(&shape)),
    };
    // Every kind differs from every other, even where the contents "mean" the same.
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < values.size(); ++j)
            EXPECT_EQ(values[i] == values[j], i == j) << i << " vs " << j;

    EXPECT_TRUE(HistoryValueIsNone(values[0]));
    EXPECT_NE(TGR32_HistoryValue(std::vector<int64_t>{1, 2}), TGR32_HistoryValue(std::vector<int64_t>{2, 1}));
    EXPECT_NE(TGR32_HistoryValue(int64_t(1)), TGR32_HistoryValue(int64_t(2)));
    EXPECT_NE(TGR32_HistoryValue(TGR32_HistoryRef::Of(&shape)), TGR32_HistoryValue(TGR32_HistoryRef::Of(&other)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself, as float equality is, so a value holding it never compares equal.
    EXPECT_NE(TGR32_HistoryValue(nan), TGR32_HistoryValue(nan));
    // Literals pick the natural kind.
    EXPECT_TRUE(std::holds_alternative<int64_t>(TGR32_HistoryValue(5)));
    EXPECT_TRUE(std::holds_alternative<float>(TGR32_HistoryValue(0.5f)));
    EXPECT_TRUE(std::holds_alternative<double>(TGR32_HistoryValue(0.5)));
}

TEST(HistoryRef, GivesTheObjectBackOnlyAsItsOwnType)
{
    TShape shape;
    const TGR32_HistoryRef ref = TGR32_HistoryRef::Of(&shape);
    // As<T> gives the pointer back for the stored type, with or without const, and null for any
    // other type.
    EXPECT_EQ(ref.As<TShape>(), &shape);
    EXPECT_EQ(ref.As<const TShape>(), &shape);
    EXPECT_EQ(ref.As<TSnapshot>(), nullptr);
    EXPECT_FALSE(ref.IsOwned());

    const TGR32_HistoryRef fromConst = TGR32_HistoryRef::Of(static_cast<const TShape*>(&shape));
    EXPECT_EQ(fromConst.As<TShape>(), &shape);
    // A ref made from a const pointer still gives back a non-const pointer and equals the ref made
    // from the non-const one.
    EXPECT_EQ(fromConst, ref);

    const TGR32_HistoryRef none = TGR32_HistoryRef::Of(static_cast<TShape*>(nullptr));
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.As<TShape>(), nullptr);
    // A ref built from a null pointer is null and equals the default ref.
    EXPECT_EQ(none, TGR32_HistoryRef());

    auto owned = std::make_shared<TShape>();
    const TGR32_HistoryRef shared = TGR32_HistoryRef::Owned(owned);
    EXPECT_TRUE(shared.IsOwned());
    EXPECT_EQ(shared, TGR32_HistoryRef::Of(owned.get())); // equality is by object, whatever the flavour
}

// An object that only a step refers to lives exactly as long as the step.
TEST(HistoryRef, AnOwnedObjectLivesUntilItsStepIsFreed)
{
    TGR32_History history;
    history.SetEnable(true);
    history.SetDepth(3);
    TProbe probe(history, QStringLiteral("p"));
    std::weak_ptr<TSnapshot> watch;
    {
        auto snapshot = std::make_shared<TSnapshot>(TSnapshot{QStringLiteral("before")});
        watch = snapshot;
        ASSERT_TRUE(history.BeginChange(&probe, probe.Event()));
        // The undo value is an owned ref, so the step takes a share of the snapshot; the redo
        // value is a null ref.
        history.SetValue(probe.HistoryKey(QStringLiteral("Snapshot")), TGR32_HistoryRef(),
                         TGR32_HistoryRef::Owned(std::move(snapshot)));
        history.EndChange(true);
    }
    ASSERT_FALSE(watch.expired());
    TGR32_HistoryValue redo, undo;
    ASSERT_TRUE(history.Note(0)->GetValue(probe.HistoryKey(QStringLiteral("Snapshot")), redo, undo));
    ASSERT_TRUE(std::holds_alternative<TGR32_HistoryRef>(undo));
    EXPECT_EQ(std::get<TGR32_HistoryRef>(undo).As<TSnapshot>()->Text, QStringLiteral("before"));
    // Resetting the local copies drops their shares, so from here on only the step keeps the
    // snapshot alive.
    redo = undo = TGR32_HistoryValue();

    for (int i = 0; i < 2; ++i) {
        probe.SetValue(i);
        EXPECT_FALSE(watch.expired());
    }
    // With depth 3, this fourth step trims the oldest step, and freeing that step releases the
    // last share of the snapshot.
    probe.SetValue(2); // a fourth step: the one with the snapshot falls off the log
    EXPECT_TRUE(watch.expired());
}

TEST(HistoryNote, GetValueDependsOnTheMode)
{
    TGR32_HistoryNote note;
    note.SetValue(QStringLiteral("k"), int64_t(2), int64_t(1));
    // For a key recorded twice, the first undo value (1) is kept and the latest redo value (3)
    // replaces the earlier one; the undo value 99 is ignored.
    note.SetValue(QStringLiteral("k"), int64_t(3), int64_t(99)); // second time: only the new value changes
    note.SetValue(QStringLiteral("s"), QStringLiteral("new"), QStringLiteral("old"));
    EXPECT_EQ(note.Names(), QStringList({"k", "s"}));

    TGR32_HistoryValue value = int64_t(7);
    EXPECT_TRUE(note.GetValue(QStringLiteral("k"), value)); // not being run: the key is there, the value none
    EXPECT_TRUE(HistoryValueIsNone(value));
    value = int64_t(7);
    EXPECT_FALSE(note.GetValue(QStringLiteral("missing"), value));
    EXPECT_TRUE(HistoryValueIsNone(value));

    TGR32_HistoryValue redo, undo;
    EXPECT_TRUE(note.GetValue(QStringLiteral("k"), redo, undo));
    EXPECT_EQ(redo, TGR32_HistoryValue(int64_t(3)));
    EXPECT_EQ(undo, TGR32_HistoryValue(int64_t(1)));
    EXPECT_TRUE(note.HasValue(QStringLiteral("s")));
    // Key lookup is case-sensitive: "k" is present, "K" is not.
    EXPECT_FALSE(note.HasValue(QStringLiteral("K")));

    // The typed form leaves the field alone when the key is missing or holds another kind.
    int64_t number = 5;
    EXPECT_FALSE(note.GetValue(QStringLiteral("k"), number)); // none outside undo and redo
    EXPECT_EQ(number, 5);
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(note.GetValue(QStringLiteral("k"), text));
    EXPECT_EQ(text, QStringLiteral("kept"));
}

} // namespace
