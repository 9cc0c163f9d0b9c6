// F8, F9 and F12: from the region or the position to a sentence, which then loops from its start.
#include "repeat/Repeat.h"
#include "repeat/RegionState.h"
#include "support/FakePlayer.h"

#include <gtest/gtest.h>
#include <vector>

using namespace PlayStateValue;
using repeat::Bounds;

namespace {

// Four sentences in order, with pauses of 0.3 s, 0.4 s and 0.55 s between them; the tests give the
// media a length of 12.
const std::vector<Bounds> kSentences = {{0.0f, 2.3f}, {2.6f, 5.1f}, {5.5f, 9.25f}, {9.8f, 12.0f}};

enum Key { F8, F9, F12 };

// Routes a key to its command and passes on its result, which is true when the region was moved to
// a sentence.
bool press(Key k, Form1State &st, Player &mp, std::span<const Bounds> s)
{
    switch (k) {
    case F8: return repeat::PreviousSentence(st, mp, s);
    case F9: return repeat::NextSentence(st, mp, s);
    case F12: return repeat::HeardSentence(st, mp, s);
    }
    // Reached only for a value outside Key.
    return false;
}

}  // namespace

TEST(SentenceCommands, WhichSentenceEachKeyGoesTo)
{
    const struct {
        const char *what;
        Key key;
        float start, end;   // the region before
        double position;
        int want;           // index into kSentences; -1: nothing changes
    } cases[] = {
        {"F9 listening freely: the one after the one heard", F9, 0, 11.97f, 3, 2},
        {"F9 listening freely in a pause: the one after the one just heard", F9, 0, 11.97f, 9.5, 3},
        {"F9 listening freely in the last: nothing", F9, 0, 11.97f, 11.0, -1},
        {"F9 before the end point is set: the one after the one heard", F9, 0, 0, 6.2, 3},
        {"F9 after F11: the one after the one heard", F9, 0, 11.95f, 0.5, 1},
        {"F9 from a sentence: the next", F9, 2.6f, 5.1f, 3, 2},
        {"F9 from the last: nothing", F9, 9.8f, 12.0f, 10, -1},
        {"F9 from a region of one's own: the first starting in it or after", F9, 3.0f, 4.0f, 3.5, 2},
        {"F9 from a sentence widened at its end: the next", F9, 5.5f, 9.45f, 6, 3},
        {"F9 from a sentence narrowed at its start: the next", F9, 2.7f, 5.1f, 3, 2},
        {"F9 from a region from a sentence's start to far beyond: that sentence", F9, 5.5f, 11.0f, 6, 2},
        {"F8 from a sentence: the one before", F8, 5.5f, 9.25f, 6, 1},
        {"F8 from the first: nothing", F8, 0, 2.3f, 1, -1},
        {"F8 from a sentence widened at its start: the one before", F8, 5.3f, 9.25f, 6, 1},
        {"F8 from a region of one's own: the last starting before it", F8, 6.0f, 8.0f, 7, 2},
        {"F8 listening freely: the one before the one heard", F8, 0, 11.97f, 6.2, 1},
        {"F8 listening freely in a pause: the one before the one just heard", F8, 0, 11.97f, 9.5, 1},
        {"F8 listening freely in the first: nothing", F8, 0, 11.97f, 1.0, -1},
        {"F8 after F11: the one before the one heard", F8, 0, 11.95f, 10.0, 2},
        {"F12 inside a sentence: that one", F12, 0, 11.97f, 6.2, 2},
        {"F12 in a pause: the one just heard", F12, 0, 11.97f, 9.5, 2},
        {"F12 at a sentence's very start: that one", F12, 0, 11.97f, 2.6f, 1},
        {"F12 past the last: the last", F12, 0, 11.97f, 11.99, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Form1State st = region(c.start, c.end, 12);
        FakePlayer mp;
        mp.state = Playing;
        mp.position = c.position;
        EXPECT_EQ(press(c.key, st, mp, kSentences), c.want >= 0);
        // When nothing is chosen, the key must leave both points alone and make no call on the
        // player, not even a seek.
        if (c.want < 0) {
            EXPECT_EQ(st.StartPos, c.start);
            EXPECT_EQ(st.EndPos, c.end);
            EXPECT_TRUE(mp.calls.isEmpty());
            continue;
        }
        // Exact equality is expected: the points must be kSentences' own floats, and the seek must
        // be the start widened to double.
        EXPECT_EQ(st.StartPos, kSentences[std::size_t(c.want)].start);
        EXPECT_EQ(st.EndPos, kSentences[std::size_t(c.want)].end);
        // Playing on from the sentence's start.
        ASSERT_EQ(mp.seeks.size(), 1u);
        EXPECT_EQ(mp.seeks[0], double(kSentences[std::size_t(c.want)].start));
        // The fake is already playing, so no play call is expected.
        EXPECT_FALSE(mp.calls.contains(QStringLiteral("play")));
    }
}

// Listening to the whole media, each key goes where it goes from the region of the sentence
// being heard, whichever way the whole media became the region.
TEST(SentenceCommands, ListeningFreelyTheKeysGoOnFromTheSentenceHeard)
{
    // Three ways the whole media becomes the region: just opened with the end unset, the monitor's
    // end at 11.97, and F11's end at 11.95.
    const struct {
        const char *how;
        float end;
    } whole[] = {{"just opened", 0}, {"the monitor's end", 11.97f}, {"F11", 11.95f}};
    for (const auto &w : whole) {
        for (std::size_t heard = 0; heard < kSentences.size(); ++heard) {
            for (const Key k : {F8, F9, F12}) {
                SCOPED_TRACE(testing::Message() << w.how << ", sentence " << heard << ", key " << k);
                const Bounds &b = kSentences[heard];
                // The midpoint of the heard sentence, taken in double: for the third sentence,
                // (5.5 + 9.25) / 2 = 7.375.
                const double inside = (double(b.start) + b.end) / 2;
                Form1State fromSentence = region(b.start, b.end, 12);
                FakePlayer mp1;
                mp1.state = Playing;
                mp1.position = inside;
                // The press from the sentence's own region gives the outcome, seeks included, that
                // the free-listening press must match.
                const bool moved = press(k, fromSentence, mp1, kSentences);

                Form1State freely = region(0, w.end, 12);
                FakePlayer mp2;
                mp2.state = Playing;
                mp2.position = inside;
                EXPECT_EQ(press(k, freely, mp2, kSentences), moved);
                if (moved) {
                    EXPECT_EQ(freely.StartPos, fromSentence.StartPos);
                    EXPECT_EQ(freely.EndPos, fromSentence.EndPos);
                    EXPECT_EQ(mp2.seeks, mp1.seeks);
                } else {
                    EXPECT_EQ(freely.StartPos, 0.0f);
                    EXPECT_EQ(freely.EndPos, w.end);
                    EXPECT_TRUE(mp2.seeks.empty());
                }
            }
        }
    }
}

TEST(SentenceCommands, PausedOrStoppedPlaysNoSentencesNothing)
{
    // Paused or stopped, a successful F9 must also start playback, which the Playing rows never
    // do.
    for (const int state : {Paused, Stopped}) {
        SCOPED_TRACE(state);
        Form1State st = region(0, 11.97f, 12);
        FakePlayer mp;
        mp.state = state;
        ASSERT_TRUE(repeat::NextSentence(st, mp, kSentences));
        EXPECT_TRUE(mp.calls.contains(QStringLiteral("play")));
    }
    // With no sentences, every key fails and leaves the region and the player untouched.
    for (const Key k : {F8, F9, F12}) {
        Form1State st = region(1, 2, 12);
        FakePlayer mp;
        mp.state = Playing;
        EXPECT_FALSE(press(k, st, mp, {}));
        EXPECT_EQ(st.StartPos, 1.0f);
        EXPECT_EQ(st.EndPos, 2.0f);
        EXPECT_TRUE(mp.calls.isEmpty());
    }
}
