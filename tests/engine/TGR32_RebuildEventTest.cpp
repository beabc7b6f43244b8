/*
 * Checks an event that collects rebuild postings under string keys and hands them to one handler
 * in a single call. Rebuild records each posting. Keys lists each distinct key once, in
 * first-posting order, while Count counts every posting. DoRebuild fires the handler only when
 * something is pending and clears the postings after the handler returns. When the event is
 * disabled, or when the handler throws, the postings stay pending; with no handler they are simply
 * dropped.
 */
#include "TGR32_RebuildEvent.h"

#include <gtest/gtest.h>

TEST(TGR32_RebuildEvent, CollectsDistinctKeysAndCountsEveryPosting)
{
    TGR32_RebuildEvent event;
    QStringList seen;
    int fired = 0;
    event.SetEvent([&](TGR32_RebuildEvent* ASender) {
        EXPECT_EQ(ASender, &event);
        ++fired;
        // The handler reads the keys while they are still there.
        seen = ASender->Keys();
        EXPECT_TRUE(ASender->IsKey(QStringLiteral("Page.Index")));
        EXPECT_TRUE(ASender->IsKey(QString()));
        EXPECT_FALSE(ASender->IsKey(QStringLiteral("Layer.Delete")));
    });

    event.DoRebuild(); // nothing posted: nothing fires
    EXPECT_EQ(fired, 0);

    event.Rebuild(QStringLiteral("Page.Index"));
    event.Rebuild(QStringLiteral("Project.Load"));
    event.Rebuild(QStringLiteral("Page.Index"));
    event.Rebuild(QString()); // an empty key is a key like any other
    event.Rebuild(QString());
    // Five postings but three distinct keys: duplicates, including the repeated empty key, are
    // counted but not listed again.
    EXPECT_EQ(event.Count(), 5);
    EXPECT_EQ(event.Keys(), (QStringList{QStringLiteral("Page.Index"), QStringLiteral("Project.Load"), QString()}));

    event.DoRebuild();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(event.Count(), 0);
    EXPECT_TRUE(event.Keys().isEmpty());
    EXPECT_FALSE(event.IsKey(QStringLiteral("Page.Index")));

    event.DoRebuild(); // cleared: no second firing
    EXPECT_EQ(fired, 1);
}

TEST(TGR32_RebuildEvent, DisabledKeepsPostingsPending)
{
    TGR32_RebuildEvent event;
    int fired = 0;
    event.SetEvent([&](TGR32_RebuildEvent*) { ++fired; });
    event.SetEnable(false);
    event.Rebuild(QStringLiteral("Layer.Delete"));
    event.DoRebuild();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(event.Count(), 1);
    EXPECT_TRUE(event.IsKey(QStringLiteral("Layer.Delete")));

    event.Rebuild(QStringLiteral("ClearSelect"));
    // Postings made while disabled accumulate, and one DoRebuild after enabling delivers both in a
    // single call.
    event.SetEnable(true);
    event.DoRebuild();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(event.Count(), 0);

    // Without a handler the postings are still consumed.
    event.SetEvent(nullptr);
    event.Rebuild(QStringLiteral("Project.Save"));
    event.DoRebuild();
    EXPECT_EQ(event.Count(), 0);
    EXPECT_FALSE(event.IsKey(QStringLiteral("Project.Save")));
}

TEST(TGR32_RebuildEvent, AThrowingHandlerLeavesThePostingsPending)
{
    TGR32_RebuildEvent event;
    event.SetEvent([](TGR32_RebuildEvent*) { throw std::runtime_error("refresh failed"); });
    event.Rebuild(QStringLiteral("Page.ActiveLayer"));
    // The postings are cleared only after a normal return, so a later DoRebuild can retry.
    EXPECT_THROW(event.DoRebuild(), std::runtime_error);
    EXPECT_EQ(event.Count(), 1);
    EXPECT_TRUE(event.IsKey(QStringLiteral("Page.ActiveLayer")));
}
