/*
 * Checks the commands that move, set, nudge or clear the two points of the repeat region held in a
 * Form1State. Each command runs against a FakePlayer whose position, play state and duration
 * answers are scripted. Most tests go through runCommandCases, which builds a fresh state with
 * region(), runs one command, and compares both points, the one seek expected if any, and the
 * absence of play, pause and stop calls. Separate tests cover repeated nudges, shifts whose seek
 * fails, and SetSE turning a press on a bar into a time.
 */
#include "repeat/Repeat.h"
#include "repeat/RegionState.h"
#include "support/FakePlayer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Cmd = void (*)(Form1State &, Player &);
using namespace PlayStateValue;

// One row, filled by position in field order: name, start, end, command, position, state, wanted
// start, wanted end, wanted seek, then the optional duration and media length. An empty optional
// models a read that fails.
struct CommandCase {
    const char *name;
    float start, end;
    Cmd cmd;
    std::optional<double> pos;   // what the player reports as its position
    std::optional<int> state;
    float wantStart, wantEnd;
    std::optional<double> wantSeek;
    // Only the F11 rows vary dur, the length the player reports. mediaLen is the state's own
    // length, which the command must leave as region() set it.
    std::optional<double> dur = 60.0;
    float mediaLen = 60;
};

void runCommandCases(const std::vector<CommandCase> &cases)
{
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        Form1State st = region(c.start, c.end, c.mediaLen);
        FakePlayer mp;
        mp.position = c.pos;
        mp.state = c.state;
        mp.dur = c.dur;
        c.cmd(st, mp);
        EXPECT_FLOAT_EQ(st.StartPos, c.wantStart);
        EXPECT_FLOAT_EQ(st.EndPos, c.wantEnd);
        EXPECT_FLOAT_EQ(st.MediaLen, c.mediaLen);   // only the monitor writes it
        // A wanted seek means exactly one seek. The 1e-5 tolerance absorbs floats widened to
        // double: 44.98f as a double lies a few millionths from the row's 44.98.
        if (c.wantSeek) {
            ASSERT_EQ(mp.seeks.size(), 1u);
            EXPECT_NEAR(mp.seeks[0], *c.wantSeek, 1e-5);
        } else {
            EXPECT_TRUE(mp.seeks.empty());
        }
        // Region commands never start, pause or stop playback.
        EXPECT_FALSE(mp.calls.contains(QStringLiteral("play")));
        EXPECT_FALSE(mp.calls.contains(QStringLiteral("pause")));
        EXPECT_FALSE(mp.calls.contains(QStringLiteral("stop")));
    }
}

}  // namespace

// Media of 60 s.
TEST(RegionCommands, WorkedExamples)
{
    using namespace repeat;
    // F6 keeps the region's length and moves the region by it, so 10 to 12.5 becomes 12.5 to 15
    // with a seek to 12.5. When the moved region would pass the media's end, as 52 + 12 = 64 > 60
    // would, the row expects the old end to 59.95 instead, with no seek. Ctrl+F6 falls back to 0
    // up to the old start. F2 and F3 set a point at the position, and within 0.05 s of the other
    // point they send that one out to 60 or 0. Ctrl+F2 and Ctrl+F3 step a point by 0.1 s.
    runCommandCases({
        {"F6 moves a whole region", 10, 12.5f, pForward, 11, Playing, 12.5f, 15, 12.5},
        {"Ctrl+F6 moves a whole region", 10, 12.5f, pBackward, 11, Playing, 7.5f, 10, 7.5},
        {"F6 just fits", 30, 44.98f, pForward, 31, Playing, 44.98f, 59.96f, 44.98},
        {"F6 without room takes the rest", 40, 52, pForward, 41, Playing, 52, 59.95f, {}},
        {"Ctrl+F6 without room starts at 0", 1, 3, pBackward, 2, Playing, 0, 1, {}},
        {"F6 at the default end", 0, 59.97f, pForward, 5, Playing, 0, 59.97f, {}},
        {"Ctrl+F6 from the media's start", 0, 12.5f, pBackward, 5, Playing, 0, 12.5f, {}},
        {"F2 close to the end", 10, 20, Stset, 19.97, Playing, 19.97f, 60, {}},
        {"F3 close to the start", 10, 20, Edset, 10.04, Playing, 0, 10.04f, {}},
        {"Ctrl+F2", 10, 20, LeftMove, 11, Playing, 9.9f, 20, {}},
        {"Ctrl+F2 lowest step", 0.15f, 20, LeftMove, 11, Playing, 0.05f, 20, {}},
        {"Ctrl+F3", 10, 30, RightMove, 11, Playing, 10, 30.1f, {}},
        {"Ctrl+F3 near the media's end", 10, 59.85f, RightMove, 11, Playing, 10, 59.85f, {}},
    });
}

// A start exactly 0.05f from an unset end of 0 counts as close and sends the end to 60. A backward
// shift that would leave the start at 0.01 falls back to 0, while one leaving it at 0.03125 is
// kept with its seek. Ctrl+F2 and Ctrl+F3 act while playing, paused or transitioning, but not
// while stopped or before any media.
TEST(RegionCommands, EdgeCases)
{
    using namespace repeat;
    runCommandCases({
        // 10.05f - 10.0f is a hair above 0.05f: the points are not close.
        {"F3 0.05 after the start", 10, 20, Edset, 10.05, Playing, 10, 10.05f, {}},
        {"F2 0.05 before the end", 0, 10.05f, Stset, 10.0, Playing, 10, 10.05f, {}},
        {"F2 after the end leaves it before", 10, 20, Stset, 25, Playing, 25, 20, {}},
        {"F3 before the start leaves it after", 10, 20, Edset, 5, Playing, 10, 5, {}},
        {"F2 exactly 0.05 from an unset end", 0, 0, Stset, static_cast<double>(0.05f), Playing,
         0.05f, 60, {}},
        {"Ctrl+F6 leaving 0.01 before 0", 1, 1.99f, pBackward, 1.5, Playing, 0, 1, {}},
        {"Ctrl+F6 leaving 1/32 before 0", 1, 1.96875f, pBackward, 1.5, Playing, 0.03125f, 1, 0.03125},
        {"F3 at 0 unsets the end", 0, 20, Edset, 0, Paused, 0, 0, {}},
        {"F2 acts while stopped", 10, 20, Stset, 12, Stopped, 12, 20, {}},
        {"F3 acts before any media", 10, 20, Edset, 12, Undefined, 10, 12, {}},
        {"Ctrl+F2 below 0.15", 0.14f, 20, LeftMove, 11, Playing, 0.14f, 20, {}},
        {"Ctrl+F2 while paused", 10, 20, LeftMove, 11, Paused, 9.9f, 20, {}},
        {"Ctrl+F2 while stopped", 10, 20, LeftMove, 0, Stopped, 10, 20, {}},
        {"Ctrl+F2 before any media", 10, 20, LeftMove, 0, Undefined, 10, 20, {}},
        {"Ctrl+F3 while stopped", 10, 20, RightMove, 0, Stopped, 10, 20, {}},
        {"Ctrl+F3 before any media", 10, 20, RightMove, 0, Undefined, 10, 20, {}},
        {"Ctrl+F3 while transitioning", 10, 20, RightMove, 0, Transitioning, 10, 20.1f, {}},
        {"F11 reads the duration itself", 10, 20, ClearR, 11, Playing, 0, 49.95f, {}, 50.0},
        {"F11 on a zero duration", 10, 20, ClearR, 11, Playing, 0, -0.05f, {}, 0.0},
        {"F11 while stopped", 10, 20, ClearR, 0, Stopped, 0, 59.95f, {}},
        {"F6 tiny region", 10, 10.01f, pForward, 10, Playing, 10.01f, 10.02f, 10.01},
        {"F6 on an hours-long medium", 3600, 7200, pForward, 3601, Playing, 7200, 10800, 7200,
         36000.0, 36000},
        {"Ctrl+F6 on an hours-long medium", 7200, 10800, pBackward, 7201, Playing, 3600, 7200,
         3600, 36000.0, 36000},
        {"F3 close to the start, hours in", 30000, 35999.95f, Edset, 30000.04, Playing, 0,
         30000.04f, {}, 36000.0, 36000},
        {"F3 apart from the start, hours in", 30000, 35999.95f, Edset, 30000.06, Playing, 30000,
         30000.06f, {}, 36000.0, 36000},
    });
}

TEST(RegionCommands, FailedReads)
{
    using namespace repeat;
    const double dnan = std::nan(""), dinf = std::numeric_limits<double>::infinity();
    runCommandCases({
        // The point keeps its value; the closeness test still runs.
        {"F2 unreadable, points close", 10, 10.03f, Stset, {}, Playing, 10, 60, {}},
        {"F2 unreadable, points apart", 10, 20, Stset, {}, Playing, 10, 20, {}},
        {"F3 unreadable, points close", 10, 10.03f, Edset, {}, Playing, 0, 10.03f, {}},
        {"F2 reads NaN", 10, 20, Stset, dnan, Playing, 10, 20, {}},
        {"F3 reads infinity", 10, 20, Edset, dinf, Playing, 10, 20, {}},
        {"F3 reads beyond float", 10, 20, Edset, 1e300, Playing, 10, 20, {}},
        {"Ctrl+F2 state unreadable", 10, 20, LeftMove, 11, {}, 10, 20, {}},
        {"Ctrl+F3 state unreadable", 10, 20, RightMove, 11, {}, 10, 20, {}},
        {"F11 duration unreadable", 10, 20, ClearR, 11, Playing, 0, 20, {}, {}},
        {"F11 duration NaN", 10, 20, ClearR, 11, Playing, 0, 20, {}, dnan},
    });
}

// Unchecked, thirty Ctrl+F2 steps of 0.1 s from 1.0 would reach -2; instead the start must settle
// at or above 0.05 and below 0.15. The end is then set directly, and thirty Ctrl+F3 steps from 59
// must settle between the f32 values of 59.8 and 59.9.
TEST(RegionCommands, RepeatedNudgesStop)
{
    Form1State st = region(1.0f, 20, 60);
    FakePlayer mp;
    mp.state = PlayStateValue::Playing;
    for (int i = 0; i < 30; ++i)
        repeat::LeftMove(st, mp);
    EXPECT_GE(st.StartPos, 0.05f);
    EXPECT_LT(st.StartPos, 0.15f);

    st.EndPos = 59.0f;
    for (int i = 0; i < 30; ++i)
        repeat::RightMove(st, mp);
    EXPECT_GE(st.EndPos, repeat::f32(60 - 0.2));
    EXPECT_LT(st.EndPos, repeat::f32(60 - 0.1));
}

// With failSetters, the fake's setters fail, yet both shifts still move the region and both
// attempted seeks are recorded.
TEST(RegionCommands, FailedShiftSeekStillMovesTheRegion)
{
    Form1State st = region(10, 12.5f, 60);
    FakePlayer mp;
    mp.failSetters = true;
    repeat::pForward(st, mp);
    EXPECT_FLOAT_EQ(st.StartPos, 12.5f);
    EXPECT_FLOAT_EQ(st.EndPos, 15);
    repeat::pBackward(st, mp);
    EXPECT_FLOAT_EQ(st.StartPos, 10);
    EXPECT_FLOAT_EQ(st.EndPos, 12.5f);
    EXPECT_EQ(mp.seeks.size(), 2u);
}

// A bar 9555 twips wide over media of 60 s.
TEST(SetSE, BarPresses)
{
    const double nan = std::nan("");
    // A press at x maps to x / barWidth * mediaLen seconds: 1592.5 is a sixth of 9555, so 10 s,
    // and 2070.25 gives 13 s. Button 1 sets the start, 2 sets the end, and 4 does nothing. A right
    // press at 6 s, before a start of 10, expects the start reset to 0. A left press at 12.98,
    // within 0.05 of the end at 13, sends the end to 59.95. A zero-width bar gives 0 s.
    struct Case {
        const char *name;
        float start, end;
        float x;
        short b;
        float wantStart, wantEnd;
        double barWidth = 9555;
        float mediaLen = 60;
    } cases[] = {
        {"left at 10 s", 0, 59.97f, 1592.5f, 1, 10, 59.97f},
        {"right at 13 s", 10, 59.97f, 2070.25f, 2, 10, 13},
        {"right before the start", 10, 13, 955.5f, 2, 0, 6},
        {"left near the end", 10, 13, repeat::f32(12.98 * 9555 / 60), 1, 12.98f, 59.95f},
        {"left after the end's margin", 10, 13, 9555, 1, 60, 59.95f},
        {"right at the left edge", 10, 13, 0, 2, 0, 0},
        {"other button", 10, 13, 1592.5f, 4, 10, 13},
        {"zero-width bar counts as 0 s", 10, 13, 1592.5f, 1, 0, 13, 0},
        {"unreadable bar, right", 10, 13, 1592.5f, 2, 0, 0, nan},
        {"no length yet", 0, 0, 1592.5f, 1, 0, -0.05f, 9555, 0},
        {"no length yet, end set", 0, 5, 1592.5f, 1, 0, 5, 9555, 0},
        {"hours-long medium", 0, 0, 4777.5f, 2, 0, 18000, 9555, 36000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form1State st = region(c.start, c.end, c.mediaLen);
        repeat::SetSE(st, c.x, c.b, c.barWidth);
        EXPECT_FLOAT_EQ(st.StartPos, c.wantStart);
        EXPECT_FLOAT_EQ(st.EndPos, c.wantEnd);
    }
}
