/*
 * Unit tests of the monitor tick, the status shown at rest and the handover of a region to the
 * engine's loop, run against a fake player whose state, duration and position reads are set or
 * scripted per test. Each test builds a Monitor, ticks it one or more times, then checks three
 * things: the seeks the player recorded, what the view was given (status text, marker, the
 * cannot-play notice), and the loop points the player was handed. The loop and status memos live
 * in the Monitor between ticks, so tests that count handovers or status writes rely on ticking the
 * same Monitor in order.
 */
#include "repeat/Repeat.h"
#include "repeat/QStringPrinter.h"
#include "repeat/RegionState.h"
#include "support/FakePlayer.h"
#include "support/RecordingView.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace PlayStateValue;
using repeat::f32;

namespace {

// Counts handovers, which the plain fake does not.
class LoopPlayer : public FakePlayer {
public:
    // Incremented before forwarding, so refused calls count too; tests compare it to exact totals
    // to show a region is handed over once, again only on change or retry.
    int loopCalls = 0;
    // Forwarding keeps the fake's own loopA/loopB bookkeeping and its refusal under failSetters,
    // and its result goes back to the monitor unchanged.
    bool setLoop(std::optional<double> a, std::optional<double> b) override
    {
        ++loopCalls;
        return FakePlayer::setLoop(a, b);
    }
};

// A form, a player that reports `state`, `dur` and `pos`, the bar and the engine loop kept
// between ticks.
struct Monitor {
    Form1State st;
    LoopPlayer mp;
    RecordingView view;
    // Only tickWithLoop and ShowAtRest pass these two; they remember across ticks what the engine
    // holds and what the status line was last built from.
    repeat::EngineLoop loop;
    repeat::StatusMemo status;

    // Each read starts as one fixed value; tests that need reads to change within a tick set the
    // fake's state or position sequences instead.
    Monitor(const Form1State &form, std::optional<int> state, std::optional<double> dur,
            std::optional<double> pos)
        : st(form)
    {
        mp.state = state;
        mp.dur = dur;
        mp.position = pos;
    }
    // The monitor that only polls.
    void tick() { repeat::Tick(st, mp, view); }
    // The monitor that also keeps the engine's loop.
    void tickWithLoop() { repeat::Tick(st, mp, view, loop, status); }
};

// Builds the status line in the monitor's layout: the region a-b, four spaces, then the play time
// q over the length len.
QString statusText(const char *a, const char *b, const char *q, const char *len)
{
    return QStringLiteral("复读区间: ") + QLatin1String(a) + QLatin1Char('-') + QLatin1String(b) +
           QStringLiteral("    播放时间: ") + QLatin1String(q) + QLatin1Char('/') +
           QLatin1String(len);
}

}  // namespace

TEST(Tick, LoopsBackWhenPlaybackLeavesTheRegion)
{
    // The default end of 60 s is f32(59.97); the threshold sits 0.03 short of it again, rounded to
    // float at each step, so the "default end" cases probe exactly that float and the one just
    // below it.
    const float just60 = f32(f32(60 - 0.03) - 0.03);   // the end threshold of 0 to 59.97
    struct Case {
        const char *name;
        float start, end;
        std::optional<double> pos;
        // The first read decides whether the tick goes on at all; the second is read again before
        // seeking. A one-entry list means the tick is expected to stop after the first read.
        std::vector<std::optional<int>> states;   // the reads of steps 4 and 8
        // True: exactly one seek, to the start. Against end 12.5 a read of 12.48 loops and 12.46
        // does not; before start 10, 9.98 stays and 9.96 seeks. An unreadable or NaN position is
        // taken as 0, which is before start 10 but not far enough before start 0.02.
        bool seeks;
        // The hours cases raise the length to 36000 s; near 7200 a float still steps by about
        // 0.0005, fine enough to tell 7200.46 from 7200.47.
        float len = 60;
    } cases[] = {
        {"at the end threshold", 10, 12.5f, 12.48, {Playing, Playing}, true},
        {"just inside the end", 10, 12.5f, 12.46, {Playing, Playing}, false},
        {"just before the start", 10, 12.5f, 9.98, {Playing, Playing}, false},
        {"before the start", 10, 12.5f, 9.96, {Playing, Playing}, true},
        {"default end reached", 0, 59.97f, just60, {Playing, Playing}, true},
        {"a float short of the default end", 0, 59.97f, std::nextafter(just60, 0.0f),
         {Playing, Playing}, false},
        {"paused outside", 10, 12.5f, 20.0, {Paused}, false},
        {"stopped outside", 10, 12.5f, 20.0, {Stopped}, false},
        {"transitioning outside", 10, 12.5f, 20.0, {Transitioning}, false},
        {"buffering outside", 10, 12.5f, 20.0, {Buffering, Buffering}, false},
        {"ready outside", 10, 12.5f, 20.0, {Ready, Ready}, false},
        {"state unreadable at the start", 10, 12.5f, 20.0, {std::nullopt}, false},
        {"state unreadable at the loop", 10, 12.5f, 20.0, {Playing, std::nullopt}, true},
        {"paused between the reads", 10, 12.5f, 20.0, {Playing, Paused}, false},
        {"position unreadable counts as 0", 10, 12.5f, std::nullopt, {Playing, Playing}, true},
        {"position NaN counts as 0", 10, 12.5f, std::nan(""), {Playing, Playing}, true},
        {"position unreadable, start near 0", 0.02f, 12.5f, std::nullopt, {Playing, Playing},
         false},
        {"end before start", 20, 10, 15.0, {Playing, Playing}, true},
        {"end below zero", 0, -0.05f, 5.0, {Playing, Playing}, true},
        {"tiny region", 10, 10.01f, 10.0, {Playing, Playing}, true},
        {"hours in, at the end", 3600, 7200.5f, 7200.47, {Playing, Playing}, true, 36000},
        {"hours in, inside", 3600, 7200.5f, 7200.46, {Playing, Playing}, false, 36000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 42: a state read beyond the script is not "playing".
        Monitor m(region(c.start, c.end, c.len), 42, c.len, c.pos);
        m.mp.stateSequence = c.states;
        m.tick();
        if (c.seeks) {
            ASSERT_EQ(m.mp.seeks.size(), 1u);
            EXPECT_EQ(m.mp.seeks[0], static_cast<double>(c.start));
        } else {
            EXPECT_TRUE(m.mp.seeks.empty());
        }
        // The tick used up every scripted state read, so it read at least as often as the case
        // lists.
        EXPECT_TRUE(m.mp.stateSequence.empty());
        // None of these regions is rewritten by the tick, not even an end before the start or
        // below zero.
        EXPECT_FLOAT_EQ(m.st.StartPos, c.start);
        EXPECT_FLOAT_EQ(m.st.EndPos, c.end);
    }
}

TEST(Tick, NewMediaGetsItsLengthAndDefaultEnd)
{
    Monitor m(region(0, 0, 0), Playing, 60.0, 0.0);
    m.tick();
    EXPECT_EQ(m.st.MediaLen, 60.0f);
    // Media length 60 with an unset end gives the default end 60 - 0.03, rounded to float.
    EXPECT_EQ(m.st.EndPos, f32(60 - 0.03));
    EXPECT_EQ(m.st.EndPos, 59.97f);
    EXPECT_TRUE(m.mp.seeks.empty());
    EXPECT_EQ(m.view.status, statusText("00:00.000", "00:59.970", "00:00.000", "01:00.000"));

    // The loop threshold is 0.03 short of 59.97: 59.93 stays, while 59.941 has reached it and goes
    // back to 0.
    m.mp.position = 59.93;
    m.tick();
    EXPECT_TRUE(m.mp.seeks.empty());
    m.mp.position = 59.941;
    m.tick();
    EXPECT_EQ(m.mp.seeks, std::vector<double>{0.0});
}

TEST(Tick, StatusLine)
{
    Monitor m(region(10, 12.5f, 0), Playing, 75.25, 0.0);
    m.mp.positionSequence = {11.0, 11.25};   // P, then Q
    m.tick();
    // The play time shown is the second read, 11.25, and the length is the 75.25 s duration.
    const QString shown =
        QStringLiteral("复读区间: 00:10.000-00:12.500    播放时间: 00:11.250/01:15.250");
    EXPECT_EQ(m.view.status, shown);

    // Position unreadable for the status line: it keeps its text.
    m.st.StartPos = 11;
    // The start changed, but with the second read unreadable no new text is written.
    m.mp.positionSequence = {11.0, std::nullopt};
    m.tick();
    EXPECT_EQ(m.view.statusWrites, 1);
    EXPECT_EQ(m.view.status, shown);

    // An end point below zero is shown with its sign.
    m.st = region(0, -0.05f, 60);
    m.mp.dur = 60.0;
    m.mp.position = 0.0;
    m.tick();
    EXPECT_EQ(m.view.status, statusText("00:00.000", "-00:00.050", "00:00.000", "01:00.000"));

    // Hours.
    m.st = region(3600, 7200.5f, 36000);
    m.mp.dur = 36000.0;
    m.mp.position = 5400.25;
    m.tick();
    EXPECT_EQ(m.view.status, statusText("60:00.000", "120:00.500", "90:00.250", "600:00.000"));
}

TEST(Tick, StatesThatDoNotPlay)
{
    struct Case {
        const char *name;
        std::optional<int> state;
        bool refreshes;   // steps 5 to 7 ran
    } cases[] = {
        {"undefined", Undefined, false},   {"stopped", Stopped, false},
        {"paused", Paused, false},         {"transitioning", Transitioning, false},
        {"unreadable", std::nullopt, false}, {"buffering", Buffering, true},
        {"ready", Ready, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Position 70 lies past the 60 s duration, yet no state here seeks.
        Monitor m(region(0, 0, 30), c.state, 60.0, 70.0);
        m.tick();
        EXPECT_EQ(m.view.enablings, 1);   // every tick, every state
        EXPECT_TRUE(m.view.left.has_value());
        // Only buffering and ready take the 60 s duration and the default end 59.97; the others
        // keep the old length 30 and the unset end.
        EXPECT_EQ(m.st.MediaLen, c.refreshes ? 60.0f : 30.0f);
        EXPECT_EQ(m.st.EndPos, c.refreshes ? 59.97f : 0.0f);
        EXPECT_EQ(m.view.statusWrites, c.refreshes ? 1 : 0);
        EXPECT_TRUE(m.mp.seeks.empty());
    }
}

TEST(Tick, DurationUnreadableKeepsTheLength)
{
    // No value and NaN both count as unreadable.
    for (std::optional<double> d : {std::optional<double>(), std::optional<double>(std::nan(""))}) {
        Monitor m(region(10, 20, 45), Playing, d, 12.0);
        m.tick();
        EXPECT_EQ(m.st.MediaLen, 45.0f);
        EXPECT_EQ(m.view.statusWrites, 1);
    }
}

TEST(Tick, RegionMarker)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        float start, end, len;
        double barWidth;
        std::optional<double> wantLeft, wantWidth;
    } cases[] = {
        {"region 10 to 13", 10, 13, 60, 9555, 2132.5, 477.75},
        {"whole media", 0, 59.97f, 60, 9555, 540.0, 59.97f * 9555.0 / 60},
        {"no length yet", 10, 13, 0, 9555, {}, {}},
        {"end before start", 13, 10, 60, 9555, 13 * 9555.0 / 60 + 540, {}},
        {"end below zero", 0, -0.05f, 60, 9555, 540.0, {}},
        {"bar width unreadable", 10, 13, 60, nan, {}, {}},
        {"zero-width bar", 10, 13, 60, 0, 540.0, 0.0},
        {"tiny length", 10, 13, 1e-38f, 9555, {}, {}},   // beyond what a width can hold
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Paused, so the marker is all the tick draws. The expected values come from left = 540 +
        // start × barWidth / len and width = (end − start) × barWidth / len: region 10 to 13 of 60
        // on a 9555-wide bar gives 2132.5 and 477.75.
        Monitor m(region(c.start, c.end, c.len), Paused, 0.0, 0.0);
        m.view.width = c.barWidth;
        m.tick();
        // Without a valid length or bar width neither value is given; an end before the start or
        // below zero gives a left edge but no width.
        ASSERT_EQ(m.view.left.has_value(), c.wantLeft.has_value());
        if (c.wantLeft)
            EXPECT_NEAR(*m.view.left, *c.wantLeft, 1e-6);
        ASSERT_EQ(m.view.markerWidth.has_value(), c.wantWidth.has_value());
        if (c.wantWidth)
            EXPECT_NEAR(*m.view.markerWidth, *c.wantWidth, 1e-3);
    }
}

TEST(Tick, StaleLengthUntilTheNewMediaPlays)
{
    // A new file was loaded: region reset, the player still opening it.
    Monitor m(region(0, 0, 60), Transitioning, 30.0, 0.0);
    m.st.StartPos = 15;
    m.tick();
    // Still opening, so the old length is used: 15 × 9555 / 60 + 540 = 2928.75.
    EXPECT_NEAR(*m.view.left, 15 * 9555.0 / 60 + 540, 1e-6);   // against the old length
    m.mp.state = Playing;
    m.mp.position = 16.0;
    m.tick();
    EXPECT_EQ(m.st.MediaLen, 30.0f);
    EXPECT_EQ(m.st.EndPos, 29.97f);
    // One tick later the marker uses the new 30 s length: 15 × 9555 / 30 + 540 = 5317.5.
    m.tick();
    EXPECT_NEAR(*m.view.left, 15 * 9555.0 / 30 + 540, 1e-6);
}

TEST(Tick, PausedEditsMoveTheMarkerButNotTheStatus)
{
    Monitor m(region(10, 12.5f, 60), Playing, 60.0, 11.0);
    m.tick();
    const QString before = m.view.status;

    m.mp.state = Paused;
    m.mp.position = 20.0;
    // Paused at 20, outside the region: the width follows the edit, 5 × 9555 / 60 = 796.25, but
    // the status stays and nothing seeks.
    m.st.EndPos = 15;
    m.tick();
    EXPECT_NEAR(*m.view.markerWidth, 5 * 9555.0 / 60, 1e-3);
    EXPECT_EQ(m.view.status, before);
    EXPECT_TRUE(m.mp.seeks.empty());

    // Playback goes on: the first tick sends it back to the start.
    m.mp.state = Playing;
    // End back at 12.5, so 20 lies outside and the first playing tick seeks to the start 10.
    m.st.EndPos = 12.5f;
    m.tick();
    EXPECT_EQ(m.mp.seeks, std::vector<double>{10.0});
    EXPECT_NE(m.view.status, before);
}

TEST(Tick, EndBeforeStartSeeksEveryTickAndKeepsTheWidth)
{
    Monitor m(region(10, 13, 60), Playing, 60.0, 11.0);
    m.tick();
    const double width = *m.view.markerWidth;

    m.mp.position = 25.0;
    // F2 at 25 puts the start past the end 13, so each playing tick seeks to 25, while the marker
    // keeps the width of the last forward region.
    repeat::Stset(m.st, m.mp);   // F2 after the end
    ASSERT_FLOAT_EQ(m.st.StartPos, 25);
    for (int i = 0; i < 3; ++i)
        m.tick();
    EXPECT_EQ(m.mp.seeks, std::vector<double>({25.0, 25.0, 25.0}));
    EXPECT_EQ(*m.view.markerWidth, width);
}

TEST(Tick, JumpToTheEndStartsTheRegionOver)
{
    Monitor m(region(10, 20, 60), Playing, 60.0, 16.0);
    repeat::Forwardseek(m.st, m.mp);
    m.tick();
    // The first seek is Forwardseek's jump to the end point 20; the second is the tick sending
    // playback back to the start 10.
    EXPECT_EQ(m.mp.seeks, std::vector<double>({20.0, 10.0}));
}

TEST(Tick, IdleTicksBuildTheStatusOnce)
{
    Monitor m(region(10, 20, 60), Playing, 60.0, 12.0);
    for (int i = 0; i < 3; ++i)
        m.tickWithLoop();
    // Unchanged ticks write nothing more; a new position or a region edit each cause exactly one
    // more write.
    EXPECT_EQ(m.view.statusWrites, 1);
    m.mp.position = 12.02;
    m.tickWithLoop();
    EXPECT_EQ(m.view.statusWrites, 2);
    m.st.EndPos = 18;
    m.tickWithLoop();
    EXPECT_EQ(m.view.statusWrites, 3);
    EXPECT_EQ(m.view.status, statusText("00:10.000", "00:18.000", "00:12.020", "01:00.000"));
}

TEST(Tick, MediaThatCannotBePlayedShowsItsOwnNothing)
{
    // A good file playing, region 10 to 12.5 of 60 s.
    Monitor m(region(10, 12.5f, 60), Playing, 60.0, 11.0);
    m.tickWithLoop();
    EXPECT_EQ(m.view.status, statusText("00:10.000", "00:12.500", "00:11.000", "01:00.000"));
    EXPECT_FALSE(m.view.cannotPlay.has_value()) << "nothing to say while it plays";

    // The next file: loading reset the region and handed the source over; the player opens it
    // and gives up.
    m.st.StartPos = 0;
    m.st.EndPos = 0;
    // A source has been given; together with the Undefined state after opening, that is what marks
    // the file as unplayable.
    m.mp.url = QStringLiteral("file:///lessons/broken.mp3");
    m.mp.state = Transitioning;
    m.tickWithLoop();
    m.mp.state = Undefined;
    m.mp.position = std::nullopt;
    m.mp.dur = std::nullopt;
    m.tickWithLoop();
    EXPECT_EQ(m.view.status, statusText("00:00.000", "00:00.000", "00:00.000", "00:00.000"));
    EXPECT_EQ(m.st.MediaLen, 0.0f);
    EXPECT_EQ(m.st.EndPos, 0.0f);
    // The marker falls back to its left edge with zero width, since the length is reset to 0.
    EXPECT_EQ(m.view.left, 540.0);
    EXPECT_EQ(m.view.markerWidth, 0.0);
    EXPECT_EQ(m.view.cannotPlay, true);
    EXPECT_TRUE(m.mp.seeks.empty());
    const int writes = m.view.statusWrites;
    m.tickWithLoop();
    EXPECT_EQ(m.view.statusWrites, writes) << "idle ticks build nothing";

    // A good one after it: the notice goes as soon as it is being opened.
    m.mp.url = QStringLiteral("file:///lessons/good.mp3");
    m.mp.state = Transitioning;
    // Opening the next source clears the notice at once, before it plays.
    m.tickWithLoop();
    EXPECT_EQ(m.view.cannotPlay, false);
    m.mp.state = Playing;
    m.mp.dur = 30.0;
    m.mp.position = 1.0;
    m.tickWithLoop();
    EXPECT_EQ(m.view.status, statusText("00:00.000", "00:29.970", "00:01.000", "00:30.000"));
}

TEST(Tick, NoSourceYetIsNoFailure)
{
    // Undefined with no source is the state before anything opened, so no notice and no status.
    Monitor m(region(0, 0, 0), Undefined, std::nullopt, std::nullopt);
    for (int i = 0; i < 2; ++i)
        m.tickWithLoop();
    EXPECT_FALSE(m.view.cannotPlay.has_value());
    EXPECT_EQ(m.view.statusWrites, 0);
}

TEST(ShowAtRest, ShowsEditsAndPositionOnlyWhileTheTickDoesNot)
{
    struct Case {
        const char *name;
        std::optional<int> state;
        QString url;
        std::optional<double> pos;
        std::optional<QString> shown;   // nullopt: the line is left alone
    } cases[] = {
        {"paused", Paused, "file:///a.mp3", 20.0, statusText("00:10.000", "00:15.000", "00:20.000", "01:00.000")},
        {"stopped", Stopped, "file:///a.mp3", 0.0, statusText("00:10.000", "00:15.000", "00:00.000", "01:00.000")},
        {"opening, position known", Transitioning, "file:///a.mp3", 0.0,
         statusText("00:10.000", "00:15.000", "00:00.000", "01:00.000")},
        {"paused, position unreadable", Paused, "file:///a.mp3", std::nullopt, std::nullopt},
        {"cannot be played", Undefined, "file:///a.mp3", std::nullopt,
         statusText("00:10.000", "00:15.000", "00:00.000", "00:00.000")},
        {"nothing opened yet", Undefined, "", 0.0, std::nullopt},
        {"state unreadable", std::nullopt, "file:///a.mp3", 20.0, std::nullopt},
        {"playing: the tick's", Playing, "file:///a.mp3", 20.0, std::nullopt},
        {"buffering: the tick's", Buffering, "file:///a.mp3", 20.0, std::nullopt},
        {"ready: the tick's", Ready, "file:///a.mp3", 20.0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The duration reads 60, yet the "cannot be played" line shows a length of zero.
        Monitor m(region(10, 15, 60), c.state, 60.0, c.pos);
        m.mp.url = c.url;
        repeat::ShowAtRest(m.st, m.mp, m.view, m.status);
        // When shown, the line carries the region 10 to 15 and the position read; the marker is
        // drawn too. ShowAtRest never seeks or hands a loop, and it leaves the line to the tick in
        // playing, buffering and ready.
        if (c.shown) {
            EXPECT_EQ(m.view.status, *c.shown);
            ASSERT_TRUE(m.view.markerWidth.has_value());
        } else {
            EXPECT_EQ(m.view.statusWrites, 0);
        }
        EXPECT_TRUE(m.mp.seeks.empty());
        EXPECT_FALSE(m.mp.loopA.has_value());
    }
}

TEST(ShowAtRest, EditsWhilePausedAndAStopReachTheLineAtOnce)
{
    Monitor m(region(10, 12.5f, 60), Playing, 60.0, 11.0);
    m.tickWithLoop();
    m.mp.pause();
    m.mp.position = 11.5;

    // F3 while paused: the new end point shows at once, and the marker with it.
    repeat::Edset(m.st, m.mp);
    repeat::ShowAtRest(m.st, m.mp, m.view, m.status);
    EXPECT_EQ(m.view.status, statusText("00:10.000", "00:11.500", "00:11.500", "01:00.000"));
    EXPECT_NEAR(*m.view.markerWidth, 1.5 * 9555.0 / 60, 1e-3);

    // F6 shifts the region and seeks to its new start.
    repeat::pForward(m.st, m.mp);
    repeat::ShowAtRest(m.st, m.mp, m.view, m.status);
    EXPECT_EQ(m.view.status, statusText("00:11.500", "00:13.000", "00:11.500", "01:00.000"));

    // A stop: the play time goes back to the start.
    repeat::Stop(m.mp);
    repeat::ShowAtRest(m.st, m.mp, m.view, m.status);
    EXPECT_EQ(m.view.status, statusText("00:11.500", "00:13.000", "00:00.000", "01:00.000"));
}

TEST(EngineLoop, FollowsTheRegionWhilePlaying)
{
    Monitor m(region(0, 0, 0), Undefined, 60.0, 0.0);
    m.tickWithLoop();
    EXPECT_EQ(m.mp.loopCalls, 0);   // nothing was handed, nothing to take back

    // The media plays: the default region goes to the engine, once.
    m.mp.state = Playing;
    // Two playing ticks make one call: the second finds the engine already holding this region.
    m.tickWithLoop();
    m.tickWithLoop();
    EXPECT_EQ(m.mp.loopCalls, 1);
    EXPECT_EQ(m.mp.loopA, 0.0);
    // The engine's end point is the pass end, 0.03 short of the default end 59.97, rounded to
    // float at each step.
    EXPECT_EQ(m.mp.loopB, static_cast<double>(f32(f32(60 - 0.03) - 0.03)));

    // An edit reaches the engine on the next tick.
    m.mp.position = 11.0;
    repeat::Stset(m.st, m.mp);   // F2 at 11
    m.mp.position = 12.0;
    repeat::Edset(m.st, m.mp);   // F3 at 12
    m.tickWithLoop();
    EXPECT_EQ(m.mp.loopCalls, 2);
    EXPECT_EQ(m.mp.loopA, 11.0);
    // F2 at 11 and F3 at 12 give the engine 11 and f32(11.97); a second tick without an edit hands
    // nothing.
    EXPECT_EQ(m.mp.loopB, static_cast<double>(f32(12.0 - 0.03)));
    m.tickWithLoop();
    EXPECT_EQ(m.mp.loopCalls, 2);
}

TEST(EngineLoop, ClearedWhenThereIsNothingToRepeat)
{
    struct Case {
        const char *name;
        float start, end;
        std::optional<int> state;
    } cases[] = {
        {"paused", 10, 12.5f, Paused},
        {"stopped", 10, 12.5f, Stopped},
        {"new media opening, region unset", 0, 0, Transitioning},
        {"state unreadable", 10, 12.5f, std::nullopt},
        {"buffering", 10, 12.5f, Buffering},
        {"end before start", 12.5f, 10, Playing},
        {"end below zero", 0, -0.05f, Playing},
        {"end threshold before the start", 10, 10.01f, Playing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Monitor m(region(10, 12.5f, 60), Playing, 60.0, 11.0);
        m.tickWithLoop();
        ASSERT_EQ(m.mp.loopA, 10.0);

        m.st.StartPos = c.start;
        m.st.EndPos = c.end;
        m.mp.state = c.state;
        m.tickWithLoop();
        m.tickWithLoop();
        // Clearing takes exactly one call, with both points empty; the second tick finds the loop
        // already cleared.
        EXPECT_EQ(m.mp.loopCalls, 2);
        EXPECT_FALSE(m.mp.loopA.has_value());
        EXPECT_FALSE(m.mp.loopB.has_value());
    }
}

TEST(EngineLoop, RefusedHandoverIsRetried)
{
    Monitor m(region(10, 12.5f, 60), Playing, 60.0, 11.0);
    m.mp.failSetters = true;
    m.tickWithLoop();
    m.tickWithLoop();
    // While setters fail, each tick tries again; the first success holds, and the next tick adds
    // no call.
    EXPECT_EQ(m.mp.loopCalls, 2);
    m.mp.failSetters = false;
    m.tickWithLoop();
    m.tickWithLoop();
    EXPECT_EQ(m.mp.loopCalls, 3);
    EXPECT_EQ(m.mp.loopA, 10.0);
}

TEST(EngineLoop, ThreeArgumentTickHandsNothingOver)
{
    Monitor m(region(10, 12.5f, 60), Playing, 60.0, 11.0);
    // The three-argument Tick has no loop memo, so it never calls setLoop.
    m.tick();
    EXPECT_EQ(m.mp.loopCalls, 0);
}
