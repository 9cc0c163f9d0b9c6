// LRC lines fitted to the sound, on made-up frames: one character a frame (10 ms).
#include "lesson/Refine.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

// '.' the room's quiet (-80 dB), '-' a soft edge of speech (-72.5 dB), '#' speech (-30 dB).
std::vector<std::uint8_t> frames(const std::string &pattern)
{
    std::vector<std::uint8_t> e;
    for (const char c : pattern)
        e.push_back(c == '#' ? 180 : c == '-' ? 95 : 80);
    return e;
}

std::string rep(char c, int n) { return std::string(std::size_t(n), c); }

TEST(FitToSound, LinesLoopJustTheirSentence)
{
    const std::string plain = rep('.', 40) + rep('#', 100) + rep('.', 60);   // speech 0.40 - 1.40 s
    const std::string soft = rep('.', 42) + rep('-', 8) + rep('#', 100) + rep('-', 8) + rep('.', 42);   // 0.42 - 1.58
    struct Row {
        const char *name;
        std::string pattern;
        double start, end, wantStart, wantEnd;
    };
    for (const Row &r : {
             Row{"start in the lead-in moves to before the onset, end to after the sound", plain, 0.2, 1.9, 0.3, 1.5},
             Row{"an onset further than 300 ms leaves the start", plain, 0.05, 1.9, 0.05, 1.5},
             Row{"a start in the sound stays", plain, 0.6, 1.9, 0.6, 1.5},
             Row{"a pause shorter than the padding: the next line's start", plain, 0.2, 1.45, 0.3, 1.45},
             Row{"sound running into the next line keeps the end", plain, 0.2, 1.0, 0.3, 1.0},
             Row{"soft edges belong to the sentence", soft, 0.2, 1.9, 0.32, 1.68},
             Row{"no sound in the line: as given", plain, 1.55, 1.95, 1.55, 1.95},
             Row{"frames not there yet: as given", plain, 0.2, 2.5, 0.2, 2.5},
             Row{"an open end: as given", plain, 0.2, INFINITY, 0.2, INFINITY},
             Row{"no pauses to tell (all sound)", rep('#', 200), 0.2, 1.9, 0.2, 1.9},
             Row{"no pauses to tell (all quiet)", rep('.', 200), 0.2, 1.9, 0.2, 1.9},
         }) {
        const lesson::Transcript got = lesson::fitToSound({{r.start, r.end, "a", "b"}}, frames(r.pattern));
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

TEST(FitToSound, ConsecutiveLinesStayApartAndInOrder)
{
    // Two sentences; each stamp in the middle of the silence before its sentence.
    const std::string p = rep('.', 40) + rep('#', 100) + rep('.', 30) + rep('#', 80) + rep('.', 50);
    const lesson::Transcript got = lesson::fitToSound({{0.2, 1.55, "a", {}}, {1.55, 3.0, "b", {}}}, frames(p));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].start, 0.3, 1e-9);
    EXPECT_NEAR(got[0].end, 1.5, 1e-9);
    EXPECT_NEAR(got[1].start, 1.6, 1e-9);
    EXPECT_NEAR(got[1].end, 2.6, 1e-9);
    EXPECT_TRUE(lesson::fitToSound({}, frames(p)).empty());
    EXPECT_EQ(lesson::fitToSound({{0.2, 1.0, "a", {}}}, {}).at(0).end, 1.0);
}

}  // namespace
