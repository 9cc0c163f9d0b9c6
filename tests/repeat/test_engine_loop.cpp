// The monitor hands a forward region to the engine's own loop while playing, and keeps its own
// seek for every other region. Driven on the real MpvPlayer (null audio output) and the real tick.
#include "core/Form1State.h"
#include "player/MpvPlayer.h"
#include "repeat/Repeat.h"
#include "support/ForwardingPlayer.h"
#include "support/Held.h"
#include "support/RecordingView.h"
#include "support/Wav.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// The real player, noting what the monitor and the commands ask of it. With dropSeeks set, seeks
// are noted and not made: whatever jumps then is the engine's own doing.
class Recording : public ForwardingPlayer {
public:
    using ForwardingPlayer::ForwardingPlayer;
    std::vector<double> seeks;
    bool dropSeeks = false;

    bool setCurrentPosition(double s) override
    {
        seeks.push_back(s);
        return dropSeeks || mp.setCurrentPosition(s);
    }
};

constexpr double kMediaLen = 6.0;

// The real player on the silent output, the monitor's state and the tick.
class OnMpv : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MpvPlayer player{QStringLiteral("null")};
    Recording mp{player};
    RecordingView view;
    Form1State st;
    repeat::EngineLoop loop;
    repeat::StatusMemo status;

    int state() { return mp.playState().value_or(-1); }
    double pos() { return mp.currentPosition().value_or(-1); }
    void tick() { repeat::Tick(st, mp, view, loop, status); }
    // The engine's own position and loop points (nullopt: none), as it holds them now.
    std::optional<double> engine(const char *name)
    {
        bool ok = false;
        const double v = player.engineProperty(name).value_or(QString()).toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }
};

class EngineLoopOnMpv : public OnMpv {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString wav = dir.filePath(QStringLiteral("speech.wav"));
        ASSERT_TRUE(writeSineWav(wav, kMediaLen, 8000));
        mp.setPlayCount(9999);
        ASSERT_TRUE(mp.setURL(QStringLiteral("file://") + wav));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state() == PlayStateValue::Playing; }, 5000));
    }

    // Seeks through the real player and waits until playback goes on from there. Until the
    // seek has landed the player reports its target; after, what is heard, which rises past it.
    void seekAndLand(double t)
    {
        ASSERT_TRUE(player.setCurrentPosition(t));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > t + 0.01 && pos() < t + 1.5; }, 10000))
            << "playback never went on from " << t << "; at " << pos();
    }
    // Ticks every 20 ms until cond holds or the deadline passes.
    bool tickUntil(const std::function<bool()> &cond, int ms)
    {
        return QTest::qWaitFor([&] { tick(); return cond(); }, ms);
    }
    void region(float a, float b)
    {
        st.StartPos = a;
        st.EndPos = b;
        tick();
    }
    // Where the monitor's rule ends a pass of a forward region.
    static double passEnd(float endPos) { return repeat::f32(double(endPos) - double(repeat::f32(0.03))); }
    // The engine itself holds the loop for the region as it is now.
    void expectEngineOnRegion(const char *what)
    {
        SCOPED_TRACE(what);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto a = engine("ab-loop-a"), b = engine("ab-loop-b");
            return a && b && std::fabs(*a - st.StartPos) < 1e-4 && std::fabs(*b - passEnd(st.EndPos)) < 1e-4;
        }, 3000)) << "engine loop " << engine("ab-loop-a").value_or(-1) << "-" << engine("ab-loop-b").value_or(-1)
                  << ", region " << st.StartPos << "-" << passEnd(st.EndPos);
    }
    // Playback comes to the end of the current region and wraps to its start by the engine
    // alone: the monitor's seeks are held back meanwhile. Returns the last position heard before
    // the wrap and the first after it.
    std::pair<double, double> engineWrap()
    {
        const double end = passEnd(st.EndPos);
        seekAndLand(std::max(double(st.StartPos), end - 0.4));
        mp.dropSeeks = true;
        double last = pos(), before = -1, after = -1;
        const bool wrapped = tickUntil([&] {
            const double p = pos();
            if (p < last - 0.2) {
                before = last;
                after = p;
                return true;
            }
            last = p;
            return false;
        }, 10000);
        mp.dropSeeks = false;
        EXPECT_TRUE(wrapped) << "no wrap; the position stayed at " << last;
        return {before, after};
    }
};

// Each edit, made while playing, is on the engine's loop after the next tick. Every edit changes
// the region, so a loop left at the old region fails.
TEST_F(EngineLoopOnMpv, RegionEditsWhilePlayingReachTheEngineByTheNextTick)
{
    using Cmd = std::function<void(Form1State &, Player &)>;
    struct Case {
        const char *name;
        float a, b;       // region before
        double at;        // position when the edit is made
        Cmd edit;
    };
    const Case cases[] = {
        {"F2", 1.0f, 4.0f, 2.0, [](Form1State &s, Player &p) { repeat::Stset(s, p); }},
        {"F3", 1.0f, 4.0f, 2.5, [](Form1State &s, Player &p) { repeat::Edset(s, p); }},
        {"Ctrl+F2", 1.0f, 4.0f, 2.0, [](Form1State &s, Player &p) { repeat::LeftMove(s, p); }},
        {"Ctrl+F3", 1.0f, 4.0f, 2.0, [](Form1State &s, Player &p) { repeat::RightMove(s, p); }},
        {"F6", 1.0f, 2.0f, 1.5, [](Form1State &s, Player &p) { repeat::pForward(s, p); }},
        {"Ctrl+F6", 3.0f, 4.0f, 3.5, [](Form1State &s, Player &p) { repeat::pBackward(s, p); }},
        {"F11", 1.0f, 4.0f, 2.0, [](Form1State &s, Player &p) { repeat::ClearR(s, p); }},
        {"left press", 1.0f, 4.0f, 2.0, [](Form1State &s, Player &) { repeat::SetSE(s, 9555 * 0.25f, 1, 9555); }},
        {"right press", 1.0f, 4.0f, 2.0, [](Form1State &s, Player &) { repeat::SetSE(s, 9555 * 0.5f, 2, 9555); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        region(c.a, c.b);
        ASSERT_TRUE(tickUntil([&] { return state() == PlayStateValue::Playing; }, 3000));
        expectEngineOnRegion("before the edit");
        seekAndLand(c.at);
        const float a0 = st.StartPos, b0 = st.EndPos;
        c.edit(st, mp);
        ASSERT_TRUE(st.StartPos != a0 || st.EndPos != b0) << "the edit left the region as it was";
        ASSERT_LT(st.StartPos, passEnd(st.EndPos)) << "the case must leave a forward region";
        tick();
        expectEngineOnRegion("after the edit");
        // And what is heard wraps there: never past the new end, never back before the new
        // start (how close to either a read falls is up to the machine's load).
        const auto [before, after] = engineWrap();
        EXPECT_LE(before, passEnd(st.EndPos) + 0.01);
        EXPECT_GE(after, st.StartPos - 0.01);
    }
}

// The engine repeats the region by itself: with the monitor's seeks held back, the position
// still wraps from the end back to the start, pass after pass, and never runs past the end.
TEST_F(EngineLoopOnMpv, EngineRepeatsTheRegionWithoutTheMonitorSeeking)
{
    region(1.0f, 1.8f);
    ASSERT_TRUE(tickUntil([&] { return pos() >= 1.0 && pos() < 1.5; }, 3000));
    mp.dropSeeks = true;
    int wraps = 0;
    double last = pos(), highest = 0;
    // A stall of the machine may hide a wrap, never add one: wait for three however long.
    tickUntil([&] {
        const double p = pos();
        if (p < last - 0.2) ++wraps;
        last = p;
        highest = std::max(highest, p);
        return wraps >= 3 || p > 2.0;
    }, 20000);
    EXPECT_GE(wraps, 3);
    EXPECT_LT(highest, passEnd(1.8f) + 0.01) << "playback ran past the region";
}

// No region on a short file: the default one ends just short of the media's end, and playback
// comes round to the start again and again, playing on; nothing stops at the end of the file.
TEST_F(EngineLoopOnMpv, DefaultRegionRepeatsTheWholeShortFile)
{
    const QString wav = dir.filePath(QStringLiteral("short.wav"));
    ASSERT_TRUE(writeSineWav(wav, 2.0, 8000));
    ASSERT_TRUE(mp.setURL(QStringLiteral("file://") + wav));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == PlayStateValue::Playing; }, 5000));
    st = Form1State();
    int wraps = 0, notPlaying = 0;
    double last = 0, highest = 0;
    EXPECT_TRUE(tickUntil([&] {
        const double p = pos();
        if (state() != PlayStateValue::Playing)
            ++notPlaying;
        if (p < last - 1.0 && p < 0.3)
            ++wraps;
        last = p;
        highest = std::max(highest, p);
        return wraps >= 2;
    }, 20000)) << wraps << " wraps, last at " << last;
    EXPECT_FLOAT_EQ(st.EndPos, repeat::f32(2.0 - double(repeat::f32(0.03))));
    EXPECT_GT(highest, 1.5);
    EXPECT_EQ(notPlaying, 0);
    // Still playing on from the start.
    const double p = pos();
    EXPECT_TRUE(tickUntil([&] { return pos() > p + 0.1 || pos() < p - 1.0; }, 5000));
    EXPECT_EQ(state(), PlayStateValue::Playing);
}

// Pause and stop act as before while the engine holds a loop, and playback loops again after.
TEST_F(EngineLoopOnMpv, PauseAndStopKeepWorking)
{
    region(1.0f, 2.0f);
    expectEngineOnRegion("playing");

    repeat::Pause(mp);
    ASSERT_TRUE(tickUntil([&] { return state() == PlayStateValue::Paused; }, 3000));
    // What the output had buffered plays out before the position holds.
    ASSERT_TRUE(positionHolds([&] { tick(); return pos(); })) << "the position never held";
    const double held = pos();
    for (int i = 0; i < 10; ++i) { tick(); QTest::qWait(20); }
    EXPECT_EQ(state(), PlayStateValue::Paused);
    EXPECT_NEAR(pos(), held, 0.02);

    repeat::Pause(mp);
    ASSERT_TRUE(tickUntil([&] { return state() == PlayStateValue::Playing; }, 3000));
    ASSERT_TRUE(tickUntil([&] { return pos() > held + 0.1 || pos() < held; }, 3000)) << "did not resume";

    repeat::Stop(mp);
    ASSERT_TRUE(tickUntil([&] { return state() == PlayStateValue::Stopped; }, 3000));
    for (int i = 0; i < 10; ++i) { tick(); QTest::qWait(20); }
    EXPECT_EQ(state(), PlayStateValue::Stopped);
    EXPECT_NEAR(pos(), 0.0, 1e-6);

    repeat::Pause(mp);  // F4 starts a stopped player again
    ASSERT_TRUE(tickUntil([&] { return state() == PlayStateValue::Playing; }, 3000));
    // From 0 the monitor sends playback into the region, and the engine loops it there.
    ASSERT_TRUE(tickUntil([&] { return pos() >= 1.0 && pos() < 1.9; }, 3000));
    expectEngineOnRegion("after stop and play");
    double last = pos();
    EXPECT_TRUE(tickUntil([&] {
        const double p = pos();
        const bool wrapped = p < last - 0.5;
        last = p;
        return wrapped;
    }, 4000)) << "no pass ended after stop and play";
}

// Regions the engine cannot repeat stay with the monitor's own rules.
TEST_F(EngineLoopOnMpv, RegionsThatAreNotForwardFollowTheMonitorsRules)
{
    struct Case {
        const char *name;
        float a, b;
        bool engine;       // the engine loops it
        float endAfter;    // EndPos after the tick
    };
    const float defaultEnd = repeat::f32(kMediaLen - double(repeat::f32(0.03)));
    const Case cases[] = {
        {"end before start", 3.0f, 2.0f, false, 2.0f},
        {"negative end", 1.0f, -0.05f, false, -0.05f},
        {"unset end", 1.0f, 0.0f, true, defaultEnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        region(1.0f, 2.5f);  // a forward region first, so a loop is held when the case starts
        expectEngineOnRegion("forward region");
        seekAndLand(4.0);
        st.StartPos = c.a;
        st.EndPos = c.b;
        mp.seeks.clear();
        tick();
        EXPECT_FLOAT_EQ(st.EndPos, c.endAfter);
        if (c.engine) {
            expectEngineOnRegion("after the tick");
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !engine("ab-loop-a") && !engine("ab-loop-b"); }, 3000))
            << "the engine still holds a loop";
        // Every playing tick sends playback to the start point.
        for (int i = 0; i < 3; ++i) { QTest::qWait(20); tick(); }
        ASSERT_GE(mp.seeks.size(), size_t(3));
        for (double s : mp.seeks) EXPECT_EQ(s, c.a);
    }
}

}  // namespace

// At half speed a 3 s file's position moves on at half the rate of the clock (within what a
// loaded machine allows), with the voice's pitch kept by the engine's own filter, and the default
// region, handed to the engine by the monitor, plays to its end point and starts again on its
// start point. The speed is set before the file opens: it holds for the next source. (How the
// position is carried between reads at another speed is pinned, without timing, by the clock's
// own table; here a read may step back a little after a carry that ran ahead of a held-up engine.)
using EngineLoopAtHalfSpeed = OnMpv;

TEST_F(EngineLoopAtHalfSpeed, PositionMovesAtHalfRateAndTheDefaultRegionLoops)
{
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("three.wav"));
    ASSERT_TRUE(writeSineWav(wav, 3.0, 8000));
    mp.setPlayCount(9999);
    ASSERT_TRUE(mp.setSpeed(0.5));
    ASSERT_TRUE(mp.setURL(QStringLiteral("file://") + wav));
    ASSERT_TRUE(QTest::qWaitFor([&] { tick(); return mp.playState() == PlayStateValue::Playing && pos() > 0.1; }, 10000));
    std::optional<double> loopA, loopB;
    ASSERT_TRUE(QTest::qWaitFor([&] { loopA = engine("ab-loop-a"); loopB = engine("ab-loop-b"); return loopA && loopB; }, 3000))
        << "the monitor did not hand the default region to the engine";
    EXPECT_NEAR(st.EndPos, 2.97, 1e-4);
    EXPECT_NEAR(*loopA, 0.0, 1e-6);
    const double passEnd = *loopB;
    // The engine itself plays slowed, through the pitch-keeping filter asked for: a filter it
    // does not know is refused without a word, and the engine's own correction takes over, with
    // the longer window that leaves silence at each seam of the loop.
    EXPECT_NEAR(player.engineProperty("speed").value_or(QString()).toDouble(), 0.5, 1e-9);
    EXPECT_TRUE(player.engineProperty("af").value_or(QString()).startsWith(QStringLiteral("scaletempo2")))
        << player.engineProperty("af").value_or(QStringLiteral("(none)")).toStdString();

    // The rate, over at least 1.5 s of the clock, within the first pass.
    QElapsedTimer clock;
    clock.start();
    const double p0 = pos();
    double last = p0, highest = 0, p1 = p0;
    qint64 t1 = 0;
    int wraps = 0;
    const size_t seeksBefore = mp.seeks.size();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        tick();
        const double p = pos();
        if (p < last - 1.0) {
            ++wraps;          // the jump back to the start point
            EXPECT_LT(p, 0.6);
        }
        if (wraps == 0) {
            highest = std::max(highest, p);
            if (clock.elapsed() <= 3000) {
                p1 = p;
                t1 = clock.elapsed();
            }
        }
        last = p;
        return wraps >= 1 && p > 0.2;
    }, 30000)) << "no pass came back to the start; position " << pos();
    ASSERT_GE(t1, 1500);
    const double rate = (p1 - p0) / (t1 / 1000.0);
    EXPECT_GT(rate, 0.25);
    EXPECT_LT(rate, 0.7) << "the position moved at " << rate << " times the clock";
    // The pass went on near its end point (a loaded machine may look last a little before it),
    // and the engine made the jump, not the monitor.
    EXPECT_GT(highest, passEnd - 0.5);
    EXPECT_LT(highest, st.EndPos);
    EXPECT_EQ(mp.seeks.size(), seeksBefore);
    EXPECT_EQ(mp.playState(), PlayStateValue::Playing);
}
