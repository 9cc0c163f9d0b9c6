/*
 * Checks the transport commands: Pause, which chooses between pause and play by the state it
 * reads, then Stop, and the jumps F5, F7 and Ctrl+F7 inside the region 10 to 20 s. FakePlayer
 * answers state or position reads from a scripted sequence. Once the sequence runs out it answers
 * with a fallback value, chosen so that any extra read shows in the result.
 */
#include "repeat/Repeat.h"
#include "repeat/RegionState.h"
#include "support/FakePlayer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace PlayStateValue;

TEST(Pause, ActsOnTheStateItReads)
{
    struct Case {
        const char *name;
        std::vector<std::optional<int>> states;   // successive playState() answers
        QStringList want;
    } cases[] = {
        {"playing pauses", {Playing}, {"pause"}},
        {"paused plays", {Paused, Paused}, {"play"}},
        {"stopped plays", {Stopped, Stopped}, {"play"}},
        {"unreadable pauses", {std::nullopt}, {"pause"}},
        {"second read unreadable plays", {Paused, std::nullopt}, {"play"}},
        {"undefined does nothing", {Undefined, Undefined}, {}},
        {"transitioning does nothing", {Transitioning, Transitioning}, {}},
        {"buffering does nothing", {Buffering, Buffering}, {}},
        {"ready does nothing", {Ready, Ready}, {}},
    };
    // A first read of Playing, or a failed first read, pauses. Paused or Stopped is read again and
    // then plays, even when that second read fails. Undefined, Transitioning, Buffering and Ready
    // do nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlayer mp;
        mp.stateSequence = c.states;
        mp.state = 42;   // any read beyond the script shows up as "nothing happens"
        repeat::Pause(mp);
        EXPECT_EQ(mp.calls, c.want);
        EXPECT_TRUE(mp.stateSequence.empty()) << "reads the state once more than scripted";
    }
}

// Pause after Stop must play again, so the fake's state ends as Playing after four calls.
TEST(Pause, TogglesAndRestartsAfterStop)
{
    FakePlayer mp;
    mp.state = Playing;
    repeat::Pause(mp);
    EXPECT_EQ(mp.state, Paused);
    repeat::Pause(mp);
    EXPECT_EQ(mp.state, Playing);
    repeat::Stop(mp);
    EXPECT_EQ(mp.state, Stopped);
    repeat::Pause(mp);
    EXPECT_EQ(mp.state, Playing);
    EXPECT_EQ(mp.calls, QStringList({"pause", "play", "stop", "play"}));
}

// Region 10 to 20 s.
TEST(Jumps, StopAtTheRegionsEdges)
{
    using Cmd = void (*)(Form1State &, Player &);
    // F7 reads the position. If 5 s back would land before the start, or less than 0.1 s past it,
    // as from 14 and 15.05, it seeks to the start. Otherwise it reads again and jumps 5 s back
    // from that second value, 17.5 giving 12.5. A failed or NaN first read goes to the start, and
    // a failed second read does nothing. Ctrl+F7 mirrors this at the end, and F5 seeks to the
    // start without reading.
    struct Case {
        const char *name;
        Cmd cmd;
        std::vector<std::optional<double>> positions;   // successive position reads
        std::optional<double> wantSeek;
    } cases[] = {
        {"F7 jumps 5 s back", repeat::Backwardseek, {17.0, 17.0}, 12.0},
        {"F7 near the start goes to it", repeat::Backwardseek, {14.0}, 10.0},
        {"F7 0.1 s clear of the start jumps", repeat::Backwardseek, {15.1, 15.1}, 10.1},
        {"F7 within 0.1 s of the start goes to it", repeat::Backwardseek, {15.05}, 10.0},
        {"F7 before the start goes forward to it", repeat::Backwardseek, {5.0}, 10.0},
        {"F7 jumps from the second read", repeat::Backwardseek, {17.0, 17.5}, 12.5},
        {"F7 first read fails", repeat::Backwardseek, {std::nullopt}, 10.0},
        {"F7 first read NaN", repeat::Backwardseek, {std::nan("")}, 10.0},
        {"F7 second read fails", repeat::Backwardseek, {17.0, std::nullopt}, {}},
        {"Ctrl+F7 jumps 5 s on", repeat::Forwardseek, {12.0, 12.0}, 17.0},
        {"Ctrl+F7 near the end goes to it", repeat::Forwardseek, {16.0}, 20.0},
        {"Ctrl+F7 within 0.1 s of the end goes to it", repeat::Forwardseek, {14.95}, 20.0},
        {"Ctrl+F7 0.1 s clear of the end jumps", repeat::Forwardseek, {14.9, 14.9}, 19.9},
        {"Ctrl+F7 after the end goes back to it", repeat::Forwardseek, {25.0}, 20.0},
        {"Ctrl+F7 jumps from the second read", repeat::Forwardseek, {12.0, 12.25}, 17.25},
        {"Ctrl+F7 first read fails", repeat::Forwardseek, {std::nullopt}, 20.0},
        {"Ctrl+F7 second read fails", repeat::Forwardseek, {12.0, std::nullopt}, {}},
        {"F5 goes to the start", repeat::Back, {}, 10.0},
    };
    for (const Case &c : cases) {
        // Each row runs in five play states and must give the same seek in every one.
        for (int state : {Undefined, Stopped, Paused, Playing, Transitioning}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(state);
            Form1State st = region(10, 20, 60);
            FakePlayer mp;
            mp.state = state;
            mp.positionSequence = c.positions;
            mp.position = 99.0;   // a read beyond the script would show up in the seek
            c.cmd(st, mp);
            if (c.wantSeek) {
                ASSERT_EQ(mp.seeks.size(), 1u);
                EXPECT_NEAR(mp.seeks[0], *c.wantSeek, 1e-9);
                EXPECT_EQ(mp.calls.size(), 1);   // only the seek: no play, pause or stop
            } else {
                EXPECT_TRUE(mp.calls.isEmpty());
            }
            EXPECT_FLOAT_EQ(st.StartPos, 10);
            EXPECT_FLOAT_EQ(st.EndPos, 20);
        }
    }
}
