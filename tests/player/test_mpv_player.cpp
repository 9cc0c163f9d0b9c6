// MpvPlayer on the real libmpv, with the null audio output and audio written by the test.
#include "player/MpvPlayer.h"
#include "support/AudioFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class MpvPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        ASSERT_TRUE(writeSineWav(path("three.wav"), 3.0));
        ASSERT_TRUE(writeSineWav(path("one.wav"), 1.0));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QString path(const QString &name) { return dir->path() + QLatin1Char('/') + name; }
    static QString url(const QString &name) { return QStringLiteral("file://") + path(name); }

    // Opens a source and waits until it plays.
    void openPlaying(const QString &name)
    {
        ASSERT_TRUE(mp.setURL(url(name)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Playing; }, 10000))
            << "state " << mp.playState().value_or(-1);
    }
    double pos() { return mp.currentPosition().value_or(-1); }
    // Waits until the position has stayed put for 300 ms, read every 50: what the output had
    // buffered has played out.
    bool positionHolds()
    {
        double settled = pos();
        int still = 0;
        return QTest::qWaitFor([&] {
            QTest::qWait(50);
            const double p = pos();
            still = std::fabs(p - settled) < 0.005 ? still + 1 : 0;
            settled = p;
            return still >= 6;
        }, 8000);
    }

    static QTemporaryDir *dir;
    MpvPlayer mp{QStringLiteral("null")};
};

QTemporaryDir *MpvPlayerTest::dir = nullptr;

TEST_F(MpvPlayerTest, OpensAndPlaysByItselfWithItsDuration)
{
    ASSERT_TRUE(mp.isValid());
    EXPECT_EQ(mp.URL(), QString());
    EXPECT_EQ(mp.playState(), PlayStateValue::Undefined);

    ASSERT_TRUE(mp.setURL(url("three.wav")));
    EXPECT_EQ(mp.URL(), url("three.wav"));   // exactly as put, prefix and all
    EXPECT_EQ(mp.playState(), PlayStateValue::Transitioning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Playing; }, 10000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return mp.duration().has_value(); }, 5000));
    EXPECT_NEAR(*mp.duration(), 3.0, 0.01);

    const double p0 = pos();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pos() > p0 + 0.3; }, 5000)) << "position stuck at " << p0;
}

TEST_F(MpvPlayerTest, PausePlayAndStopKeepTheMedia)
{
    openPlaying("three.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > 0.3; }, 5000));

    ASSERT_TRUE(mp.pause());
    EXPECT_EQ(mp.playState(), PlayStateValue::Paused);
    // Let the engine settle on its held position: the output stream keeps running across
    // pauses and seeks, so what it had buffered plays out first.
    ASSERT_TRUE(positionHolds()) << "the position never held";
    const double held = pos();
    QTest::qWait(300);
    EXPECT_EQ(mp.playState(), PlayStateValue::Paused);
    EXPECT_NEAR(pos(), held, 0.02);

    ASSERT_TRUE(mp.play());
    EXPECT_EQ(mp.playState(), PlayStateValue::Playing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pos() > held + 0.2; }, 5000));

    ASSERT_TRUE(mp.stop());
    EXPECT_EQ(mp.playState(), PlayStateValue::Stopped);
    EXPECT_EQ(pos(), 0.0);
    QTest::qWait(400);
    EXPECT_EQ(mp.playState(), PlayStateValue::Stopped);
    EXPECT_LT(pos(), 0.05);
    EXPECT_EQ(mp.URL(), url("three.wav"));     // still loaded
    EXPECT_TRUE(mp.duration().has_value());

    // Pause does not wake stopped media.
    mp.pause();
    EXPECT_EQ(mp.playState(), PlayStateValue::Stopped);

    ASSERT_TRUE(mp.play());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Playing && pos() > 0.2; }, 5000));
    EXPECT_LT(pos(), 1.5);   // from the start, not from where it was stopped
}

// A hold that lasts closes the output stream; neither closing it nor opening it again moves
// the media: a pause goes on from where it held, a stop stays at the start and plays from it.
TEST_F(MpvPlayerTest, ALongHoldClosesTheOutputAndKeepsThePosition)
{
    openPlaying("three.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > 0.5; }, 5000));
    ASSERT_TRUE(mp.pause());
    ASSERT_TRUE(positionHolds());
    const double held = pos();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mp.outputClosed(); }, 10000)) << "the output stayed open";
    ASSERT_TRUE(positionHolds());
    EXPECT_NEAR(pos(), held, 0.02);
    EXPECT_EQ(mp.playState(), PlayStateValue::Paused);

    ASSERT_TRUE(mp.play());
    EXPECT_FALSE(mp.outputClosed());
    const double first = pos();
    EXPECT_NEAR(first, held, 0.05);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pos() > held + 0.2; }, 5000)) << "did not go on from " << held;

    // A stop: the return to the start is still on its way when the hold begins.
    ASSERT_TRUE(mp.stop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return mp.outputClosed(); }, 10000)) << "the output stayed open";
    ASSERT_TRUE(positionHolds());
    EXPECT_LT(pos(), 0.02);
    EXPECT_EQ(mp.playState(), PlayStateValue::Stopped);
    ASSERT_TRUE(mp.play());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Playing && pos() > 0.2; }, 5000));
    EXPECT_LT(pos(), 1.5);   // from the start
}

TEST_F(MpvPlayerTest, PositionReadRightAfterAPutIsTheNewPosition)
{
    openPlaying("three.wav");
    // Several puts in a row, each read back at once, before the engine has landed any.
    for (double t : {2.0, 0.5, 1.25}) {
        ASSERT_TRUE(mp.setCurrentPosition(t));
        EXPECT_EQ(pos(), t);
    }
    // Then it plays on from the last one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > 1.45; }, 5000));
    EXPECT_LT(pos(), 2.5);

    // While paused the position stays on the target once landed.
    mp.pause();
    ASSERT_TRUE(mp.setCurrentPosition(0.75));
    EXPECT_EQ(pos(), 0.75);
    QTest::qWait(300);
    EXPECT_NEAR(pos(), 0.75, 0.01);
    EXPECT_EQ(mp.playState(), PlayStateValue::Paused);
}

// Between reads from the engine the position is carried forward by the clock: read at the
// monitor's pace it must keep to playback's own pace, neither running ahead nor falling back.
TEST_F(MpvPlayerTest, PositionReadOftenKeepsToThePlaybackClock)
{
    openPlaying("three.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > 0.3; }, 5000));
    QElapsedTimer clock;
    clock.start();
    const double base = pos();
    double last = base, worstBack = 0, worstOff = 0;
    while (clock.elapsed() < 1500) {
        QTest::qWait(7);
        const double p = pos();
        const double expected = base + clock.nsecsElapsed() / 1e9;
        worstBack = std::max(worstBack, last - p);
        worstOff = std::max(worstOff, std::abs(p - expected));
        last = p;
    }
    // A loaded machine can stall the engine for a few tens of milliseconds; a carried position
    // that runs away (a wrong unit, no fresh read) is far beyond these.
    EXPECT_LT(worstBack, 0.1);
    EXPECT_LT(worstOff, 0.15);
    EXPECT_EQ(mp.playState(), PlayStateValue::Playing);
}

TEST_F(MpvPlayerTest, PlayCountPlaysThatManyTimesThenStops)
{
    ASSERT_TRUE(mp.setPlayCount(3));
    QElapsedTimer clock;
    clock.start();
    openPlaying("one.wav");

    int restarts = 0;
    double last = 0;
    const bool stopped = QTest::qWaitFor([&] {
        const int st = mp.playState().value_or(-1);
        const double p = pos();
        if (st == PlayStateValue::Playing) {
            EXPECT_GE(p, 0.0);
            EXPECT_LE(p, 1.0);
            if (p < last - 0.5)
                ++restarts;
            last = p;
        }
        return st == PlayStateValue::Stopped;
    }, 10000);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(restarts, 2);
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_EQ(pos(), 0.0);   // held at the start, still loaded

    // Played again, it plays.
    ASSERT_TRUE(mp.play());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Playing && pos() > 0.2; }, 5000));
}

TEST_F(MpvPlayerTest, AbLoopHoldsPlaybackInsideTheRegion)
{
    openPlaying("three.wav");
    ASSERT_TRUE(mp.setLoop(1.0, 1.5));
    ASSERT_TRUE(mp.setCurrentPosition(1.0));

    int returns = 0;
    double last = 1.0, lowest = 10, highest = 0;
    QElapsedTimer clock;
    clock.start();
    const bool watched = QTest::qWaitFor([&] {
        const double p = pos();
        if (p >= 0) {
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
            if (p < last - 0.25)
                ++returns;
            last = p;
        }
        return clock.elapsed() > 2600;
    }, 5000);
    ASSERT_TRUE(watched);
    EXPECT_GE(returns, 3);
    EXPECT_GE(lowest, 0.99);
    EXPECT_LT(highest, 1.5);

    // Cleared, playback runs past the old end.
    ASSERT_TRUE(mp.setLoop(std::nullopt, std::nullopt));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pos() > 1.7; }, 5000))
        << "state " << mp.playState().value_or(-1) << " pos " << pos();
    EXPECT_FALSE(mp.setLoop(1.5, 1.0));
}

// The engine meets the loop's end on its own; clearing the loop at that very moment must not
// read as the end of the file. Cleared at moments spread over one pass of the loop.
TEST_F(MpvPlayerTest, ClearingTheLoopAtAnyMomentPlaysOn)
{
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        openPlaying("three.wav");
        ASSERT_TRUE(mp.setLoop(1.0, 1.3));
        ASSERT_TRUE(mp.setCurrentPosition(1.0));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() > 400 + 50 * i; }, 5000));
        ASSERT_TRUE(mp.setLoop(std::nullopt, std::nullopt));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pos() > 1.45; }, 3000))
            << "state " << mp.playState().value_or(-1) << " pos " << pos();
        EXPECT_EQ(mp.playState(), PlayStateValue::Playing);
    }
}

TEST_F(MpvPlayerTest, NewSourcePlaysAtOnceEvenAfterPause)
{
    openPlaying("three.wav");
    mp.pause();
    ASSERT_TRUE(mp.setURL(url("one.wav")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Playing; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mp.duration().has_value(); }, 5000));
    EXPECT_NEAR(*mp.duration(), 1.0, 0.01);
}

// Names are taken literally: no percent decoding of the path after "file://".
TEST_F(MpvPlayerTest, PathWithUrlSpecialCharactersPlays)
{
    const QString name = QStringLiteral("100%20 a#b?.wav");
    ASSERT_TRUE(QFile::copy(path("one.wav"), path(name)));
    openPlaying(name);
}

TEST_F(MpvPlayerTest, SourceThatCannotBeOpenedLeavesNoMediaAndTheEngineUsable)
{
    ASSERT_TRUE(QDir(dir->path()).mkpath(QStringLiteral("folder.wav")));
    // Nothing playable is known at once; a missing file only once the engine has tried it.
    struct Case { QString url; bool opening; };
    // Putting no source at all is no failure.
    const Case cases[] = {{url("missing.wav"), true}, {url("folder.wav"), false}, {QStringLiteral("file://"), false},
                          {QString(), true}};
    for (const auto &[bad, opening] : cases) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(mp.setURL(bad), opening);
        EXPECT_EQ(mp.URL(), bad);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const int s = mp.playState().value_or(-1);
            return s == PlayStateValue::Undefined || s == PlayStateValue::Stopped;
        }, 10000)) << "state " << mp.playState().value_or(-1);
        // Commands on it fail quietly.
        mp.play();
        mp.setCurrentPosition(1.0);
        mp.stop();
    }
    openPlaying("one.wav");
}

TEST_F(MpvPlayerTest, VolumeAndMuteStayAsSet)
{
    EXPECT_EQ(mp.volume(), 50);
    ASSERT_TRUE(mp.setVolume(30));
    ASSERT_TRUE(mp.setMute(true));
    openPlaying("one.wav");
    QTest::qWait(200);   // let the engine's own reports come in
    EXPECT_EQ(mp.volume(), 30);
    EXPECT_EQ(mp.mute(), true);
    ASSERT_TRUE(mp.setMute(false));
    QTest::qWait(100);
    EXPECT_EQ(mp.mute(), false);
}

}  // namespace
