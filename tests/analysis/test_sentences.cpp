// Finding sentences from made-up energy: each rule shown on a small recording built from stretches
// of noise and sound.
#include "analysis/Frames.h"
#include "analysis/Sentences.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using analysis::findSentences;

namespace {

constexpr std::uint8_t N = 100;   // the room's noise, -70 dBFS
constexpr std::uint8_t S = 200;   // speech, -20 dBFS

// Stretches of (frames, code).
std::vector<std::uint8_t> frames(std::initializer_list<std::pair<int, std::uint8_t>> parts)
{
    std::vector<std::uint8_t> e;
    for (auto [n, code] : parts)
        e.insert(e.end(), std::size_t(n), code);
    return e;
}

using Spans = std::vector<std::pair<int, int>>;

Spans spans(const std::vector<analysis::Sentence> &s)
{
    Spans out;
    for (const auto &x : s)
        out.push_back({x.onset, x.offset});
    return out;
}

}  // namespace

TEST(Sentences, FoundBetweenPauses)
{
    const struct {
        const char *what;
        std::vector<std::uint8_t> energy;
        Spans want;
    } cases[] = {
        {"nothing", {}, {}},
        {"digital silence only", frames({{500, 0}}), {}},
        {"steady noise only", frames({{300, N}, {300, N + 2}, {300, N}}), {}},
        {"a tone from end to end", frames({{800, S}}), {}},
        {"one endless sentence", frames({{300, N}, {3000, S}, {300, N}}), {{300, 3300}}},
        {"two sentences, 300 ms apart", frames({{50, N}, {200, S}, {30, N}, {150, S}, {60, N}}), {{50, 250}, {280, 430}}},
        {"a 250 ms pause still parts them", frames({{50, N}, {200, S}, {25, N}, {150, S}, {60, N}}), {{50, 250}, {275, 425}}},
        {"a 150 ms pause inside a sentence does not", frames({{50, N}, {200, S}, {15, N}, {150, S}, {60, N}}), {{50, 415}}},
        {"a click in a pause leaves it whole", frames({{50, N}, {200, S}, {30, N}, {2, S}, {30, N}, {150, S}, {60, N}}),
         {{50, 250}, {312, 462}}},
        {"a short burst joins the nearer sentence",
         frames({{50, N}, {200, S}, {30, N}, {10, S}, {60, N}, {150, S}, {60, N}}), {{50, 290}, {350, 500}}},
        {"a lone burst far from any sentence goes", frames({{50, N}, {200, S}, {300, N}, {10, S}, {300, N}}), {{50, 250}}},
        {"a recording shorter than a pause", frames({{10, S}}), {}},
        {"in digital silence", frames({{40, 0}, {120, S}, {40, 0}, {120, S}, {40, 0}}), {{40, 160}, {200, 320}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spans(findSentences(c.energy)), c.want);
    }
}

TEST(Sentences, EdgesReachTheSoftStartAndEndAboveTheNoise)
{
    // A sentence that starts with a breath and fades out 12 dB above the noise, below the threshold
    // that finds the sentences (38 dB under the loud part).
    const std::uint8_t soft = N + 24;
    const auto e = frames({{100, N}, {8, soft}, {150, S}, {10, soft}, {100, N}, {150, S}, {100, N}});
    EXPECT_EQ(spans(findSentences(e)), (Spans{{100, 268}, {368, 518}}));
}

TEST(Sentences, RegionsArePaddedWithinTheirPauses)
{
    // 2 s of quiet at the start, 300 ms and 250 ms pauses between, 50 ms at the end.
    const auto e = frames({{200, N}, {100, S}, {30, N}, {100, S}, {25, N}, {100, S}, {5, N}});
    const auto s = findSentences(e);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(s[0].from, 1.9, 1e-9);
    EXPECT_NEAR(s[0].to, 3.1, 1e-9);
    EXPECT_NEAR(s[1].from, 3.2, 1e-9);
    // Never more than 100 ms, nor 40 % of the pause: the neighbour's sound stays out.
    EXPECT_NEAR(s[1].to, 4.4, 1e-9);
    EXPECT_NEAR(s[2].from, 4.45, 1e-9);
    EXPECT_NEAR(s[2].to, 5.6, 1e-9);   // the recording's end
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        EXPECT_LE(s[i].to, s[i + 1].onset * analysis::kFrameSeconds);
        EXPECT_GE(s[i + 1].from, s[i].offset * analysis::kFrameSeconds);
    }
    // At the very start: no room before it.
    const auto first = findSentences(frames({{3, N}, {100, S}, {60, N}}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_DOUBLE_EQ(first[0].from, 0.0);
}

TEST(Sentences, WhileTheRecordingGrowsTheLastSentenceWaitsForItsPause)
{
    const auto e = frames({{50, N}, {200, S}, {30, N}, {150, S}, {10, N}});
    EXPECT_EQ(spans(findSentences(e, false)), (Spans{{50, 250}}));
    EXPECT_EQ(spans(findSentences(e, true)), (Spans{{50, 250}, {280, 430}}));
}

TEST(Sentences, TheThresholdFollowsTheNoiseFloor)
{
    // The same sentences in louder noise: speech 25 dB above it is still found, at the same places.
    for (const std::uint8_t noise : {std::uint8_t(60), std::uint8_t(120), std::uint8_t(150)}) {
        SCOPED_TRACE(int(noise));
        const auto e = frames({{50, noise}, {200, S}, {30, noise}, {150, S}, {60, noise}});
        EXPECT_EQ(spans(findSentences(e)), (Spans{{50, 250}, {280, 430}}));
    }
}

TEST(Sentences, AThreeHourLectureIsFoundWholeAndOnlyOnce)
{
    // 2160 sentences of 4 s with a second between them: 3 hours, over a million frames.
    std::vector<std::uint8_t> e;
    e.reserve(3 * 3600 * 100);
    for (int i = 0; i < 2160; ++i) {
        e.insert(e.end(), 100, N);
        e.insert(e.end(), 400, std::uint8_t(S - i % 7));
    }
    const auto s = findSentences(e);
    ASSERT_EQ(s.size(), 2160u);
    EXPECT_EQ(s.back().onset, 2159 * 500 + 100);
    EXPECT_EQ(s.back().offset, 2160 * 500);
}
