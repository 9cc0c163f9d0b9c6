#include "repeat/Repeat.h"
#include "repeat/QStringPrinter.h"
#include "support/FakePlayer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace PlayStateValue;
using repeat::f32;

namespace {

class FakeView : public repeat::MonitorView {
public:
    double width = 9555;
    std::optional<double> left, markerWidth;
    QString status;
    int statusWrites = 0;
    int enablings = 0;

    double barWidth() override { return width; }
    void setMarkerLeft(double tw) override { left = tw; }
    void setMarkerWidth(double tw) override { markerWidth = tw; }
    void setStatus(const QString &t) override
    {
        status = t;
        ++statusWrites;
    }
    void applyEnablingRule() override { ++enablings; }
};

// Counts handovers, which the plain fake does not.
class LoopPlayer : public FakePlayer {
public:
    int loopCalls = 0;
    bool setLoop(std::optional<double> a, std::optional<double> b) override
    {
        ++loopCalls;
        return FakePlayer::setLoop(a, b);
    }
};

Form1State region(float start, float end, float len = 60)
{
    Form1State st;
    st.StartPos = start;
    st.EndPos = end;
    st.MediaLen = len;
    return st;
}

QString statusText(const char *a, const char *b, const char *q, const char *len)
{
    return QStringLiteral("复读区间: ") + QLatin1String(a) + QLatin1Char('-') + QLatin1String(b) +
           QStringLiteral("    播放时间: ") + QLatin1String(q) + QLatin1Char('/') +
           QLatin1String(len);
}

}  // namespace

TEST(Tick, LoopsBackWhenPlaybackLeavesTheRegion)
{
    const float just60 = f32(f32(60 - 0.03) - 0.03);   // the end threshold of 0 to 59.97
    struct Case {
        const char *name;
        float start, end;
        std::optional<double> pos;
        std::vector<std::optional<int>> states;   // the reads of steps 4 and 8
        bool seeks;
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
        Form1State st = region(c.start, c.end, c.len);
        FakePlayer mp;
        mp.dur = c.len;
        mp.position = c.pos;
        mp.stateSequence = c.states;
        mp.state = 42;   // a read beyond the script is not "playing"
        FakeView view;
        repeat::Tick(st, mp, view);
        if (c.seeks) {
            ASSERT_EQ(mp.seeks.size(), 1u);
            EXPECT_EQ(mp.seeks[0], static_cast<double>(c.start));
        } else {
            EXPECT_TRUE(mp.seeks.empty());
        }
        EXPECT_TRUE(mp.stateSequence.empty());
        EXPECT_FLOAT_EQ(st.StartPos, c.start);
        EXPECT_FLOAT_EQ(st.EndPos, c.end);
    }
}

TEST(Tick, NewMediaGetsItsLengthAndDefaultEnd)
{
    Form1State st = region(0, 0, 0);
    FakePlayer mp;
    mp.state = Playing;
    mp.dur = 60.0;
    mp.position = 0.0;
    FakeView view;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(st.MediaLen, 60.0f);
    EXPECT_EQ(st.EndPos, f32(60 - 0.03));
    EXPECT_EQ(st.EndPos, 59.97f);
    EXPECT_TRUE(mp.seeks.empty());
    EXPECT_EQ(view.status, statusText("00:00.000", "00:59.970", "00:00.000", "01:00.000"));

    mp.position = 59.93;
    repeat::Tick(st, mp, view);
    EXPECT_TRUE(mp.seeks.empty());
    mp.position = 59.941;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(mp.seeks, std::vector<double>{0.0});
}

TEST(Tick, StatusLine)
{
    Form1State st = region(10, 12.5f, 0);
    FakePlayer mp;
    mp.state = Playing;
    mp.dur = 75.25;
    mp.positionSequence = {11.0, 11.25};   // P, then Q
    FakeView view;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(view.status, QStringLiteral("复读区间: 00:10.000-00:12.500    播放时间: 00:11.250/01:15.250"));

    // Position unreadable for the status line: it keeps its text.
    st.StartPos = 11;
    mp.positionSequence = {11.0, std::nullopt};
    repeat::Tick(st, mp, view);
    EXPECT_EQ(view.statusWrites, 1);
    EXPECT_EQ(view.status, QStringLiteral("复读区间: 00:10.000-00:12.500    播放时间: 00:11.250/01:15.250"));

    // An end point below zero is shown with its sign.
    st = region(0, -0.05f, 60);
    mp.dur = 60.0;
    mp.position = 0.0;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(view.status, statusText("00:00.000", "-00:00.050", "00:00.000", "01:00.000"));

    // Hours.
    st = region(3600, 7200.5f, 36000);
    mp.dur = 36000.0;
    mp.position = 5400.25;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(view.status, statusText("60:00.000", "120:00.500", "90:00.250", "600:00.000"));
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
        Form1State st = region(0, 0, 30);
        FakePlayer mp;
        mp.state = c.state;
        mp.dur = 60.0;
        mp.position = 70.0;
        FakeView view;
        repeat::Tick(st, mp, view);
        EXPECT_EQ(view.enablings, 1);   // every tick, every state
        EXPECT_TRUE(view.left.has_value());
        EXPECT_EQ(st.MediaLen, c.refreshes ? 60.0f : 30.0f);
        EXPECT_EQ(st.EndPos, c.refreshes ? 59.97f : 0.0f);
        EXPECT_EQ(view.statusWrites, c.refreshes ? 1 : 0);
        EXPECT_TRUE(mp.seeks.empty());
    }
}

TEST(Tick, DurationUnreadableKeepsTheLength)
{
    for (std::optional<double> d : {std::optional<double>(), std::optional<double>(std::nan(""))}) {
        Form1State st = region(10, 20, 45);
        FakePlayer mp;
        mp.state = Playing;
        mp.dur = d;
        mp.position = 12.0;
        FakeView view;
        repeat::Tick(st, mp, view);
        EXPECT_EQ(st.MediaLen, 45.0f);
        EXPECT_EQ(view.statusWrites, 1);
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
        Form1State st = region(c.start, c.end, c.len);
        FakePlayer mp;
        mp.state = Paused;
        FakeView view;
        view.width = c.barWidth;
        repeat::Tick(st, mp, view);
        ASSERT_EQ(view.left.has_value(), c.wantLeft.has_value());
        if (c.wantLeft)
            EXPECT_NEAR(*view.left, *c.wantLeft, 1e-6);
        ASSERT_EQ(view.markerWidth.has_value(), c.wantWidth.has_value());
        if (c.wantWidth)
            EXPECT_NEAR(*view.markerWidth, *c.wantWidth, 1e-3);
    }
}

TEST(Tick, StaleLengthUntilTheNewMediaPlays)
{
    // A new file was loaded: region reset, the player still opening it.
    Form1State st = region(0, 0, 60);
    FakePlayer mp;
    mp.state = Transitioning;
    mp.dur = 30.0;
    FakeView view;
    st.StartPos = 15;
    repeat::Tick(st, mp, view);
    EXPECT_NEAR(*view.left, 15 * 9555.0 / 60 + 540, 1e-6);   // against the old length
    mp.state = Playing;
    mp.position = 16.0;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(st.MediaLen, 30.0f);
    EXPECT_EQ(st.EndPos, 29.97f);
    repeat::Tick(st, mp, view);
    EXPECT_NEAR(*view.left, 15 * 9555.0 / 30 + 540, 1e-6);
}

TEST(Tick, PausedEditsMoveTheMarkerButNotTheStatus)
{
    Form1State st = region(10, 12.5f, 60);
    FakePlayer mp;
    mp.state = Playing;
    mp.dur = 60.0;
    mp.position = 11.0;
    FakeView view;
    repeat::Tick(st, mp, view);
    const QString before = view.status;

    mp.state = Paused;
    mp.position = 20.0;
    st.EndPos = 15;
    repeat::Tick(st, mp, view);
    EXPECT_NEAR(*view.markerWidth, 5 * 9555.0 / 60, 1e-3);
    EXPECT_EQ(view.status, before);
    EXPECT_TRUE(mp.seeks.empty());

    // Playback goes on: the first tick sends it back to the start.
    mp.state = Playing;
    st.EndPos = 12.5f;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(mp.seeks, std::vector<double>{10.0});
    EXPECT_NE(view.status, before);
}

TEST(Tick, EndBeforeStartSeeksEveryTickAndKeepsTheWidth)
{
    Form1State st = region(10, 13, 60);
    FakePlayer mp;
    mp.state = Playing;
    mp.dur = 60.0;
    mp.position = 11.0;
    FakeView view;
    repeat::Tick(st, mp, view);
    const double width = *view.markerWidth;

    mp.position = 25.0;
    repeat::Stset(st, mp);   // F2 after the end
    ASSERT_FLOAT_EQ(st.StartPos, 25);
    for (int i = 0; i < 3; ++i)
        repeat::Tick(st, mp, view);
    EXPECT_EQ(mp.seeks, std::vector<double>({25.0, 25.0, 25.0}));
    EXPECT_EQ(*view.markerWidth, width);
}

TEST(Tick, JumpToTheEndStartsTheRegionOver)
{
    Form1State st = region(10, 20, 60);
    FakePlayer mp;
    mp.state = Playing;
    mp.dur = 60.0;
    mp.position = 16.0;
    FakeView view;
    repeat::Forwardseek(st, mp);
    repeat::Tick(st, mp, view);
    EXPECT_EQ(mp.seeks, std::vector<double>({20.0, 10.0}));
}

TEST(Tick, IdleTicksBuildTheStatusOnce)
{
    Form1State st = region(10, 20, 60);
    FakePlayer mp;
    mp.state = Playing;
    mp.dur = 60.0;
    mp.position = 12.0;
    FakeView view;
    repeat::EngineLoop loop;
    for (int i = 0; i < 3; ++i)
        repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(view.statusWrites, 1);
    mp.position = 12.02;
    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(view.statusWrites, 2);
    st.EndPos = 18;
    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(view.statusWrites, 3);
    EXPECT_EQ(view.status, statusText("00:10.000", "00:18.000", "00:12.020", "01:00.000"));
}

TEST(EngineLoop, FollowsTheRegionWhilePlaying)
{
    Form1State st = region(0, 0, 0);
    LoopPlayer mp;
    mp.state = Undefined;
    mp.dur = 60.0;
    mp.position = 0.0;
    FakeView view;
    repeat::EngineLoop loop;

    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(mp.loopCalls, 0);   // nothing was handed, nothing to take back

    // The media plays: the default region goes to the engine, once.
    mp.state = Playing;
    repeat::Tick(st, mp, view, loop);
    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(mp.loopCalls, 1);
    EXPECT_EQ(mp.loopA, 0.0);
    EXPECT_EQ(mp.loopB, static_cast<double>(f32(f32(60 - 0.03) - 0.03)));

    // An edit reaches the engine on the next tick.
    mp.position = 11.0;
    repeat::Stset(st, mp);   // F2 at 11
    mp.position = 12.0;
    repeat::Edset(st, mp);   // F3 at 12
    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(mp.loopCalls, 2);
    EXPECT_EQ(mp.loopA, 11.0);
    EXPECT_EQ(mp.loopB, static_cast<double>(f32(12.0 - 0.03)));
    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(mp.loopCalls, 2);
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
        Form1State st = region(10, 12.5f, 60);
        LoopPlayer mp;
        mp.state = Playing;
        mp.dur = 60.0;
        mp.position = 11.0;
        FakeView view;
        repeat::EngineLoop loop;
        repeat::Tick(st, mp, view, loop);
        ASSERT_EQ(mp.loopA, 10.0);

        st.StartPos = c.start;
        st.EndPos = c.end;
        mp.state = c.state;
        repeat::Tick(st, mp, view, loop);
        repeat::Tick(st, mp, view, loop);
        EXPECT_EQ(mp.loopCalls, 2);
        EXPECT_FALSE(mp.loopA.has_value());
        EXPECT_FALSE(mp.loopB.has_value());
    }
}

TEST(EngineLoop, RefusedHandoverIsRetried)
{
    Form1State st = region(10, 12.5f, 60);
    LoopPlayer mp;
    mp.state = Playing;
    mp.dur = 60.0;
    mp.position = 11.0;
    mp.failSetters = true;
    FakeView view;
    repeat::EngineLoop loop;
    repeat::Tick(st, mp, view, loop);
    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(mp.loopCalls, 2);
    mp.failSetters = false;
    repeat::Tick(st, mp, view, loop);
    repeat::Tick(st, mp, view, loop);
    EXPECT_EQ(mp.loopCalls, 3);
    EXPECT_EQ(mp.loopA, 10.0);
}

TEST(EngineLoop, ThreeArgumentTickHandsNothingOver)
{
    Form1State st = region(10, 12.5f, 60);
    LoopPlayer mp;
    mp.state = Playing;
    mp.dur = 60.0;
    mp.position = 11.0;
    FakeView view;
    repeat::Tick(st, mp, view);
    EXPECT_EQ(mp.loopCalls, 0);
}
