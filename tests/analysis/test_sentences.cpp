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
        {"two sentences, 500 ms apart", frames({{50, N}, {200, S}, {50, N}, {150, S}, {60, N}}), {{50, 250}, {300, 450}}},
        {"a 300 ms pause still parts them", frames({{50, N}, {200, S}, {30, N}, {150, S}, {60, N}}), {{50, 250}, {280, 430}}},
        {"a comma's 220 ms pause inside a sentence does not", frames({{50, N}, {200, S}, {22, N}, {150, S}, {60, N}}),
         {{50, 422}}},
        {"a click in a pause leaves it whole", frames({{50, N}, {200, S}, {30, N}, {2, S}, {30, N}, {150, S}, {60, N}}),
         {{50, 250}, {312, 462}}},
        {"unbroken sound far above the recording's quiet", frames({{300, N}, {3000, S}, {300, N}}), {{300, 3300}}},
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
    // 2 s of quiet at the start, 300 ms and 400 ms pauses between, 50 ms at the end.
    const auto e = frames({{200, N}, {100, S}, {30, N}, {100, S}, {40, N}, {100, S}, {5, N}});
    const auto s = findSentences(e);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(s[0].from, 1.9, 1e-9);
    EXPECT_NEAR(s[0].to, 3.1, 1e-9);
    EXPECT_NEAR(s[1].from, 3.2, 1e-9);
    EXPECT_NEAR(s[1].to, 4.4, 1e-9);
    EXPECT_NEAR(s[2].from, 4.6, 1e-9);
    EXPECT_NEAR(s[2].to, 5.75, 1e-9);   // the recording's end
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
        const auto e = frames({{50, noise}, {200, S}, {40, noise}, {150, S}, {60, noise}});
        EXPECT_EQ(spans(findSentences(e)), (Spans{{50, 250}, {290, 440}}));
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

namespace {

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> e;
    for (const auto &p : parts)
        e.insert(e.end(), p.begin(), p.end());
    return e;
}

// A background that sways: stretches of `every` frames at lo and hi in turn (six voices talking).
std::vector<std::uint8_t> swaying(int n, std::uint8_t lo, std::uint8_t hi, int every = 5)
{
    std::vector<std::uint8_t> e;
    for (int i = 0; i < n; ++i)
        e.push_back((i / every) % 2 ? hi : lo);
    return e;
}

// From `from` down by one code (half a dB) a frame, `n` frames.
std::vector<std::uint8_t> falling(std::uint8_t from, int n)
{
    std::vector<std::uint8_t> e;
    for (int i = 0; i < n; ++i)
        e.push_back(std::uint8_t(from - i));
    return e;
}

}  // namespace

TEST(Sentences, WhatRisesOutOfTheBackgroundInAPauseLeavesItWhole)
{
    constexpr std::uint8_t B = 130;   // babble, -55 dBFS, swaying 6 dB either way
    constexpr std::uint8_t H = 140;   // a held chord, -50 dBFS
    const auto babble = [](int n) { return swaying(n, B - 12, B + 12); };
    const struct {
        const char *what;
        std::vector<std::uint8_t> energy;
        Spans want;
    } cases[] = {
        // 9 dB over the babble's middle: above a fixed margin over it, within its sway.
        {"a babble burst in a pause",
         join({babble(100), frames({{200, S}}), babble(25), frames({{10, B + 18}}), babble(25), frames({{150, S}}),
               babble(100)}),
         {{100, 300}, {360, 510}}},
        // Struck as the sentence ends and held on 2 dB over the background: the sentence ends
        // where the chord has come down near where it is held, not where it is let go.
        {"a chord struck as a sentence ends and held",
         join({frames({{100, H}, {200, S}}), falling(H + 12, 8), frames({{40, H + 4}, {100, H}, {150, S}, {100, H}})}),
         {{100, 304}, {448, 598}}},
        // Struck as the sentence's last sound fades: the sentence ends where the chord rises, not
        // where the chord has died down.
        {"a chord struck as a sentence ends",
         join({frames({{100, H}, {200, S}, {2, H + 24}, {2, H + 8}, {3, H + 14}}), falling(H + 14, 14),
               frames({{40, H}, {150, S}, {100, H}})}),
         {{100, 305}, {361, 511}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spans(findSentences(c.energy)), c.want);
    }
}

TEST(Sentences, TheBackgroundIsWhatThePausesHoldNotItsDips)
{
    // Babble whose voices now and then all fall silent at once: the quietest frames around lie
    // 10 dB under what a pause holds, and its louder moments, 8 dB over them, are no sentence's.
    constexpr std::uint8_t B = 150;
    std::vector<std::uint8_t> babble;
    for (int i = 0; i < 100; ++i)
        babble.push_back(i % 200 < 6 ? B - 20 : (i / 5) % 2 ? B + 8 : B - 8);
    const std::vector<std::uint8_t> pause(babble.begin(), babble.begin() + 40);
    const auto e = join({babble, frames({{200, S}}), pause, frames({{150, S}}), babble});
    EXPECT_EQ(spans(findSentences(e)), (Spans{{100, 300}, {340, 490}}));
}

TEST(Sentences, AStopsReleaseAfterItsClosureEndsTheSentence)
{
    // In noise 25 dB under the speech, a sentence's last stop: 40 ms of closure, then a release
    // 4 dB over the noise, too soft for the sound level and past where the edge stops.
    constexpr std::uint8_t Q = 150;
    const struct {
        const char *what;
        std::vector<std::uint8_t> energy;
        Spans want;
    } cases[] = {
        {"after its closure", frames({{100, Q}, {150, S}, {4, Q}, {6, Q + 8}, {40, Q}, {150, S}, {100, Q}}),
         {{100, 260}, {300, 450}}},
        {"too far after it to be its own", frames({{100, Q}, {150, S}, {20, Q}, {6, Q + 8}, {40, Q}, {150, S}, {100, Q}}),
         {{100, 250}, {316, 466}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spans(findSentences(c.energy)), c.want);
    }
}

TEST(Sentences, AHissThatEndsASentenceUnderNoiseIsKept)
{
    // Noise 25 dB under the speech; the sentence's last 100 ms are a fricative (or a stop's
    // release) that the voice's band cannot tell from the noise, but that stands 8 dB over it in
    // the high band.
    constexpr std::uint8_t Q = 150, QH = 140;   // the noise, in the voice's band and the high band
    const auto energy = frames({{100, Q}, {150, S}, {10, Q + 1}, {60, Q}, {150, S}, {100, Q}});
    const struct {
        const char *what;
        std::vector<std::uint8_t> high;
        Spans want;
    } cases[] = {
        {"a hiss at the end", frames({{100, QH}, {150, S - 20}, {10, QH + 16}, {60, QH}, {150, S - 20}, {100, QH}}),
         {{100, 260}, {320, 470}}},
        {"a stop's release after its closure",
         frames({{100, QH}, {150, S - 20}, {6, QH}, {5, QH + 16}, {59, QH}, {150, S - 20}, {100, QH}}),
         {{100, 261}, {320, 470}}},
        {"a burst longer after the end than a closure lasts is not the sentence's",
         frames({{100, QH}, {150, S - 20}, {20, QH}, {6, QH + 16}, {44, QH}, {150, S - 20}, {100, QH}}),
         {{100, 250}, {320, 470}}},
        {"hiss running up to the next sentence leaves it a pause",
         frames({{100, QH}, {150, S - 20}, {60, QH + 16}, {10, QH}, {150, S - 20}, {100, QH}}),
         {{100, 250}, {320, 470}}},
        {"a hiss no louder than the noise's sway",
         join({swaying(100, QH - 4, QH + 4, 1), frames({{150, S - 20}, {10, QH + 4}}), swaying(60, QH - 4, QH + 4, 1),
               frames({{150, S - 20}}), swaying(100, QH - 4, QH + 4, 1)}),
         {{100, 250}, {320, 470}}},
        {"no high band", {}, {{100, 250}, {320, 470}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spans(findSentences(energy, true, {}, c.high)), c.want);
    }
}

TEST(Sentences, ACommaPauseInNoiseStaysInsideItsSentence)
{
    // Noise 25 dB under the speech hides the soft end of a clause (its last 60 ms barely above
    // the noise), so that a comma's 200 ms pause shows as 260 ms; a 400 ms pause between
    // sentences still parts them.
    constexpr std::uint8_t Q = 150;
    const auto e = frames({{100, Q}, {150, S}, {3, S - 20}, {3, S - 40}, {6, Q + 1}, {20, Q}, {150, S},
                           {40, Q}, {150, S}, {100, Q}});
    EXPECT_EQ(spans(findSentences(e)), (Spans{{100, 432}, {472, 622}}));
}

TEST(Sentences, AFaintEndUnderASteadyBackgroundIsKept)
{
    // Noise 25 dB under the speech, steady as a fan or tape hiss. The sentence fades into it: its
    // last 120 ms stand 1 dB over it, which no frame alone tells from the noise, but the frames
    // together do. The same excess going on and on is the background's.
    constexpr std::uint8_t Q = 150;
    const auto fan = [&](int n) { return frames({{n, Q}}); };
    const struct {
        const char *what;
        std::vector<std::uint8_t> energy;
        Spans want;
    } cases[] = {
        {"a faint end", join({fan(100), frames({{150, S}, {12, Q + 2}}), fan(138), frames({{150, S}}), fan(150)}),
         {{100, 262}, {400, 550}}},
        {"an excess that goes on past the reach of a tail",
         join({fan(100), frames({{150, S}, {40, Q + 2}}), fan(110), frames({{150, S}}), fan(150)}),
         {{100, 250}, {400, 550}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spans(findSentences(c.energy)), c.want);
    }
}

TEST(Sentences, AReverberantRoomsTailIsAPauseAndNotTheSentence)
{
    // Syllables of 120 ms every 200 ms; after each the room's tail, 8 dB under the voice, fills
    // the gap and the pauses, far above the room's own quiet. In a room it falls 0.5 dB a frame
    // (60 dB in 1.2 s), in a hall 0.3 dB (60 dB in 2 s): there the sound heard lasts longer.
    constexpr std::uint8_t Q = 40;   // -100 dBFS
    auto sentence = [](int syllables) {
        std::vector<bool> voiced;
        for (int i = 0; i < syllables; ++i)
            for (int k = 0; k < 20; ++k)
                voiced.push_back(k < 12);
        return voiced;
    };
    std::vector<bool> voiced;
    std::vector<std::pair<int, int>> spoken;
    auto add = [&](const std::vector<bool> &v, int pause) {
        voiced.insert(voiced.end(), std::size_t(pause), false);
        spoken.push_back({int(voiced.size()), int(voiced.size()) + int(v.size()) - 8});
        voiced.insert(voiced.end(), v.begin(), v.end());
    };
    add(sentence(10), 100);
    add(sentence(8), 40);
    add(sentence(12), 60);
    add(sentence(8), 60);
    voiced.insert(voiced.end(), 150, false);
    for (const double codesPerFrame : {1.0, 0.6}) {
        SCOPED_TRACE(codesPerFrame);
        std::vector<std::uint8_t> e;
        double tail = -200;   // half-dB codes
        for (const bool v : voiced) {
            tail = std::max(tail - codesPerFrame, v ? double(S - 16) : -200.0);
            e.push_back(v ? S : std::uint8_t(std::max<double>(Q, tail)));
        }
        const auto s = findSentences(e);
        ASSERT_EQ(s.size(), spoken.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(s[i].onset, spoken[i].first);
            // The end heard a little after the voice: the tail's first few dB.
            EXPECT_GE(s[i].offset, spoken[i].second);
            EXPECT_LE(s[i].offset, spoken[i].second + 15);
        }
    }
}

TEST(Sentences, AShortPauseBetweenSentencesPartsThemInAnyNoise)
{
    // The louder the noise, the more of each clause's soft ends it hides and the longer a comma's
    // pause seems; but the shortest pause between sentences, 300 ms, parts them even in noise
    // 10 dB under the speech, and a comma's 220 ms does not.
    for (const std::uint8_t noise : {std::uint8_t(N), std::uint8_t(150), std::uint8_t(170), std::uint8_t(180)}) {
        SCOPED_TRACE(int(noise));
        EXPECT_EQ(spans(findSentences(frames({{100, noise}, {150, S}, {30, noise}, {150, S}, {100, noise}}))),
                  (Spans{{100, 250}, {280, 430}}));
        EXPECT_EQ(spans(findSentences(frames({{100, noise}, {150, S}, {22, noise}, {150, S}, {100, noise}}))),
                  (Spans{{100, 422}}));
    }
}

TEST(Sentences, AChordIsNotAVoice)
{
    // Music behind the speaker: a chord held at -50 dBFS, struck 10 dB louder now and then. A
    // chord's high band lies some 35 dB under its voice band, a voice's some 10 dB: even in its
    // vowels a voice carries the hiss of its consonants and breath.
    constexpr std::uint8_t H = 140, A = H + 20;
    const auto chord = [](int n, std::uint8_t level) { return std::pair{frames({{n, level}}), frames({{n, std::uint8_t(level - 70)}})}; };
    const auto voice = [](int n) { return std::pair{frames({{n, S}}), frames({{n, S - 20}})}; };
    using Part = std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>;
    const auto lesson = [](std::initializer_list<Part> parts) {
        Part out;
        for (const auto &p : parts) {
            out.first.insert(out.first.end(), p.first.begin(), p.first.end());
            out.second.insert(out.second.end(), p.second.begin(), p.second.end());
        }
        return out;
    };
    const struct {
        const char *what;
        Part sound;
        Spans want;
    } cases[] = {
        {"a chord struck in a pause starts no sentence",
         lesson({chord(100, H), voice(150), chord(30, H), chord(25, A), chord(30, H), voice(150), chord(100, H)}),
         {{100, 250}, {335, 485}}},
        {"a chord struck just before a sentence is not its start",
         lesson({chord(100, H), voice(150), chord(40, H), chord(10, A), voice(150), chord(100, H)}),
         {{100, 250}, {300, 450}}},
        // A muffled recording's voice has no hiss left, nor a lesson of tones: all its sound is
        // tone, and the pauses part it as they would without the high band.
        {"where all the sound is tone, it is the sentences'",
         lesson({chord(100, H), chord(150, S), chord(30, H), chord(150, S), chord(100, H)}), {{100, 250}, {280, 430}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Where the voice and the chord meet, the envelope mixes their bands over a frame or two.
        const Spans got = spans(findSentences(c.sound.first, true, {}, c.sound.second));
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.want[i].first, 2);
            EXPECT_NEAR(got[i].second, c.want[i].second, 2);
        }
    }
}

TEST(Sentences, APauseOverSomethingHeldIsAPause)
{
    // The background is quieter than the pause between two sentences, where a chord is held
    // 3 dB over it, flickering a dB either way: the sentences' edges end where the chord begins,
    // and the 300 ms pause parts them.
    constexpr std::uint8_t B = 140;
    std::vector<std::uint8_t> held;
    for (int i = 0; i < 30; ++i)
        held.push_back(std::uint8_t(i % 2 ? B + 8 : B + 4));
    const auto e = join({frames({{200, B}, {150, S}}), held, frames({{150, S}, {200, B}})});
    EXPECT_EQ(spans(findSentences(e)), (Spans{{200, 350}, {380, 530}}));
}
