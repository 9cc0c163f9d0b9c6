#include "lesson/Match.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundMatch, SyllablesAsASpeakerTakesThem)
{
    const struct {
        const char *text;
        int syllables;
    } cases[] = {
        {"The cat sat.", 3},
        {"Beautiful morning", 5},    // beau-ti-ful mor-ning: vowel groups eau, i, u, o, i
        {"It’s Mr Brown's.", 3},     // an apostrophe keeps a word whole; "Mr" still a beat
        {"我每天早上七点起床。", 9},
        {"Room 101", 4},
        {"", 0},
        {"...", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lesson::syllables(QString::fromUtf8(c.text)), c.syllables) << c.text;
}

struct Expect {
    int first, count;
    bool sure;
};

void expectMatch(const std::vector<int> &syl, const std::vector<double> &dur, const std::vector<Expect> &want)
{
    const auto got = lesson::matchToSound(syl, dur);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << "sentence " << i;
        EXPECT_EQ(got[i].count, want[i].count) << "sentence " << i;
        EXPECT_EQ(got[i].sure, want[i].sure) << "sentence " << i;
    }
}

TEST(SoundMatch, OneForOneWhereTheRecordingPartsAsTheTextDoes)
{
    // About 0.2 s a syllable, give or take a fifth.
    expectMatch({10, 4, 15, 7, 12}, {2.1, 0.75, 3.2, 1.3, 2.5},
                {{0, 1, true}, {1, 1, true}, {2, 1, true}, {3, 1, true}, {4, 1, true}});
}

TEST(SoundMatch, EqualCountsAreNoLicenceWhenOneIsPartedAndTwoAreJoined)
{
    // Five sentences and five found: the third heard as two (a long pause inside it), the last
    // two heard as one. Paired by count, every sentence after the second would be on the wrong
    // sound.
    expectMatch({10, 4, 20, 6, 8}, {2.0, 0.8, 2.1, 1.9, 2.9},
                {{0, 1, true}, {1, 1, true}, {2, 2, false}, {4, 1, false}, {4, 1, false}});
}

TEST(SoundMatch, SentencesOnOneSideOnly)
{
    // A cough taken for speech between the first two sentences: it goes with one beside it, as a
    // guess, and every sentence still starts on its own sound.
    expectMatch({12, 10, 14}, {2.4, 0.25, 2.0, 2.8}, {{0, 2, false}, {2, 1, true}, {3, 1, true}});
    // The text's title never read: it goes with the first sentence, which keeps its own sound.
    expectMatch({3, 12, 10, 14}, {2.4, 2.0, 2.8}, {{0, 1, false}, {0, 1, false}, {1, 1, true}, {2, 1, true}});
    // Nothing on one side.
    expectMatch({}, {1.0}, {});
    expectMatch({5}, {}, {{-1, 0, false}});
}

}  // namespace
