// Which seek the player still reports as its position: only the latest counts, and only its own
// answer and landing end it.
#include "player/SeekTracker.h"

#include <gtest/gtest.h>

TEST(SeekTracker, OnlyTheLatestSeekLandsAndARefusalEndsIt)
{
    SeekTracker t;
    EXPECT_FALSE(t.pending());
    const auto first = t.issue(2.0);
    const auto second = t.issue(5.0);
    EXPECT_TRUE(SeekTracker::isSeekReply(first) && SeekTracker::isSeekReply(second));
    EXPECT_FALSE(SeekTracker::isSeekReply(1));   // the load's reply is not a seek's
    t.replied(first, true);
    EXPECT_FALSE(t.restarted()) << "the older seek's answer accepted the latest";
    EXPECT_TRUE(t.pending());
    EXPECT_EQ(t.target(), 5.0);
    t.replied(first, false);
    EXPECT_TRUE(t.pending()) << "the older seek's refusal ended the latest";
    t.replied(second, true);
    EXPECT_TRUE(t.restarted());
    EXPECT_FALSE(t.pending());
    EXPECT_FALSE(t.restarted());   // landed once

    t.issue(1.0);
    t.replied(t.issue(3.0), false);   // refused: the engine stays where it is
    EXPECT_FALSE(t.pending());
}

TEST(SeekTracker, ASeekBeforeTheMediaIsOpenWaitsForIt)
{
    SeekTracker t;
    t.deferUntilOpen(1.5);
    EXPECT_TRUE(t.pending());
    EXPECT_EQ(t.target(), 1.5);
    EXPECT_FALSE(t.restarted());   // the opening's own start is no landing
    EXPECT_EQ(t.takeDeferred(), 1.5);
    EXPECT_EQ(t.takeDeferred(), std::nullopt);
    t.deferUntilOpen(2.0);
    t.drop();   // the media went away
    EXPECT_FALSE(t.pending());
    EXPECT_EQ(t.takeDeferred(), std::nullopt);
}
