// LRC lines fitted to the sound: on made-up stretches of sound, and on made-up frames through
// the analysis' own finder.
#include "lesson/Refine.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

std::vector<analysis::Sentence> spans(std::initializer_list<std::pair<int, int>> frames)
{
    std::vector<analysis::Sentence> out;
    for (const auto &[a, b] : frames)
        out.push_back({a, b, a / 100.0, b / 100.0});
    return out;
}

TEST(FitToSound, LinesLoopJustTheirSentence)
{
    const auto one = spans({{40, 140}});   // sound from 0.40 to 1.40 s
    const auto two = spans({{40, 90}, {100, 140}});
    const double inf = INFINITY;
    struct Row {
        const char *name;
        std::vector<analysis::Sentence> sound;
        double start, end, wantStart, wantEnd;
        double known = INFINITY;
    };
    for (const Row &r : {
             Row{"start in the lead-in moves to before the onset, end to after the sound", one, 0.2, 1.9, 0.3, 1.5},
             Row{"an onset further than 300 ms leaves the start", one, 0.05, 1.9, 0.05, 1.5},
             Row{"an onset just within 300 ms", one, 0.1, 1.9, 0.3, 1.5},
             Row{"a start in the sound stays", one, 0.6, 1.9, 0.6, 1.5},
             Row{"a pause shorter than the padding: the next line's start", one, 0.2, 1.45, 0.3, 1.45},
             Row{"sound running into the next line keeps the end", one, 0.2, 1.0, 0.3, 1.0},
             Row{"a pause inside the line: the end after the last sound", two, 0.2, 1.9, 0.3, 1.5},
             Row{"the sound before the line's start does not count", two, 0.95, 1.9, 0.95, 1.5},
             Row{"no sound in the line: as given", one, 1.55, 1.95, 1.55, 1.95},
             Row{"no sound at all: as given", {}, 0.2, 1.9, 0.2, 1.9},
             Row{"an open end: as given", one, 0.2, inf, 0.2, inf},
             Row{"a line ending past what is known: as given", one, 0.2, 1.9, 0.2, 1.9, 1.8},
             // An LRC line followed by a stamp with six-digit minutes, the length not yet known:
             // its end lies past any frame index there can be.
             Row{"an end beyond every frame", one, 0.2, 999999 * 60.0, 0.3, 1.5},
             Row{"a start beyond every frame", one, 999998 * 60.0, 999999 * 60.0, 999998 * 60.0, 999999 * 60.0},
         }) {
        const lesson::Transcript got = lesson::fitToSound({{r.start, r.end, "a", "b"}}, r.sound, r.known);
        ASSERT_EQ(got.size(), 1u) << r.name;
        EXPECT_NEAR(got[0].start, r.wantStart, 1e-9) << r.name;
        if (std::isfinite(r.wantEnd))
            EXPECT_NEAR(got[0].end, r.wantEnd, 1e-9) << r.name;
        else
            EXPECT_EQ(got[0].end, r.wantEnd) << r.name;
        EXPECT_EQ(got[0].text, QStringLiteral("a"));
        EXPECT_EQ(got[0].translation, QStringLiteral("b"));
    }
}

// One character a frame (10 ms): '.' the room's quiet (-80 dB), '-' a soft edge of speech
// (-72.5 dB), '#' speech (-30 dB).
std::vector<std::uint8_t> frames(const std::string &pattern)
{
    std::vector<std::uint8_t> e;
    for (const char c : pattern)
        e.push_back(c == '#' ? 180 : c == '-' ? 95 : 80);
    return e;
}

std::string rep(char c, int n) { return std::string(std::size_t(n), c); }

TEST(FitToSound, FromTheFramesConsecutiveLinesStayApart)
{
    // Two sentences; each stamp in the middle of the silence before its sentence.
    const std::string p = rep('.', 40) + rep('#', 100) + rep('.', 30) + rep('#', 80) + rep('.', 50);
    const lesson::Transcript got = lesson::fitToSound({{0.2, 1.55, "a", {}}, {1.55, 3.0, "b", {}}}, frames(p));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].start, 0.3, 1e-9);
    EXPECT_NEAR(got[0].end, 1.5, 1e-9);
    EXPECT_NEAR(got[1].start, 1.6, 1e-9);
    EXPECT_NEAR(got[1].end, 2.6, 1e-9);

    // Soft first and last sounds belong to the sentence.
    const std::string soft = rep('.', 42) + rep('-', 8) + rep('#', 100) + rep('-', 8) + rep('.', 42);
    const lesson::Transcript s = lesson::fitToSound({{0.25, 1.9, "a", {}}}, frames(soft));
    EXPECT_LT(s[0].start, 0.40);
    EXPECT_GE(s[0].start, 0.32 - 1e-9);   // 100 ms before the first soft sound, at the most
    EXPECT_GT(s[0].end, 1.60);
    EXPECT_LE(s[0].end, 1.68 + 1e-9);

    // A line the frames do not reach yet, and a recording with no pauses to tell.
    EXPECT_EQ(lesson::fitToSound({{0.2, 3.5, "a", {}}}, frames(p)).at(0).end, 3.5);
    EXPECT_EQ(lesson::fitToSound({{0.2, 1.0, "a", {}}}, frames(rep('#', 200))).at(0).start, 0.2);
    EXPECT_EQ(lesson::fitToSound({{0.2, 1.0, "a", {}}}, std::span<const std::uint8_t>{}).at(0).end, 1.0);
}

}  // namespace
