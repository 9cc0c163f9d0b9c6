// MpvPlayer on the real libmpv, with the null audio output and audio written by the test.
#include "player/MpvPlayer.h"
#include "support/AudioFixtures.h"
#include "support/Held.h"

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
    // What the engine itself holds, not what the player last asked of it.
    QString engine(const char *name) const { return mp.engineProperty(name).value_or(QStringLiteral("(none)")); }
    double engineNumber(const char *name) const { return mp.engineProperty(name).value_or(QString()).toDouble(); }
    // Waits until the position has stayed put for 300 ms, read every 50: what the output had
    // buffered has played out.
    bool positionHolds() { return ::positionHolds([this] { return pos(); }); }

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
    ASSERT_TRUE(positionHolds()) << "the position never held";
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
// The player's own output is the silent one here too, so a closed output is told from an open
// one by the engine's other settings: no stream of silence, and the list of outputs it tries.
TEST_F(MpvPlayerTest, ALongHoldClosesTheOutputAndKeepsThePosition)
{
    MpvPlayer mp{QStringLiteral("null,pulse")};   // shadows the fixture's: an output list of its own
    const auto engine = [&](const char *name) { return mp.engineProperty(name).value_or(QStringLiteral("(none)")); };
    const auto pos = [&] { return mp.currentPosition().value_or(-1); };
    const auto positionHolds = [&] { return ::positionHolds(pos); };
    // What the engine runs with: the output list and a stream kept running, or the silent output alone.
    const auto outputIs = [&](bool closed) {
        return QTest::qWaitFor([&] {
            return engine("ao") == (closed ? "null" : "null,pulse") &&
                   engine("audio-stream-silence") == (closed ? "no" : "yes");
        }, 10000);
    };
    mp.setCloseOutputAfter(1000);
    ASSERT_TRUE(mp.setURL(url("three.wav")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Playing; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > 0.5; }, 5000));
    ASSERT_TRUE(outputIs(false)) << engine("ao").toStdString();
    ASSERT_TRUE(mp.pause());
    ASSERT_TRUE(positionHolds());
    const double held = pos();
    ASSERT_TRUE(outputIs(true)) << "the output stayed open: " << engine("ao").toStdString();
    ASSERT_TRUE(positionHolds());
    EXPECT_NEAR(pos(), held, 0.02);
    EXPECT_EQ(mp.playState(), PlayStateValue::Paused);

    ASSERT_TRUE(mp.play());
    EXPECT_TRUE(outputIs(false)) << "the output stayed closed: " << engine("ao").toStdString();
    const double first = pos();
    EXPECT_NEAR(first, held, 0.05);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pos() > held + 0.2; }, 5000)) << "did not go on from " << held;

    // A stop: the return to the start is still on its way when the hold begins.
    ASSERT_TRUE(mp.stop());
    ASSERT_TRUE(outputIs(true)) << "the output stayed open: " << engine("ao").toStdString();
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
    ASSERT_TRUE(positionHolds()) << "the position never held";
    EXPECT_NEAR(pos(), 0.75, 0.01);
    EXPECT_EQ(mp.playState(), PlayStateValue::Paused);
}

// Between reads from the engine the position is carried forward by the clock: read at the
// monitor's pace it must keep to the engine's own position, neither running ahead nor falling
// back. Compared with the engine read at the same moment, not with the wall clock, which runs on
// while a loaded machine holds the engine up.
TEST_F(MpvPlayerTest, PositionReadOftenKeepsToThePlaybackClock)
{
    openPlaying("three.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > 0.3; }, 5000));
    double last = pos(), worstBack = 0, worstOff = 0;
    int reads = 0;
    // Over 1.2 s of the engine's own playing, however long that takes.
    const double until = engineNumber("time-pos") + 1.2;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QTest::qWait(7);
        // The engine read just before and just after: a stall between the reads widens the
        // window instead of counting against the clock.
        const double before = engineNumber("time-pos");
        const double p = pos();
        const double after = engineNumber("time-pos");
        worstBack = std::max(worstBack, last - p);
        worstOff = std::max({worstOff, before - p, p - after});
        last = p;
        ++reads;
        return after >= until;
    }, 20000));
    // The clock is read afresh at least every 200 ms, so even an engine held up for that long
    // leaves it no further off; a carried position that runs away (a wrong unit, no fresh read)
    // is far beyond these.
    EXPECT_GT(reads, 20);
    EXPECT_LT(worstBack, 0.25);
    EXPECT_LT(worstOff, 0.25);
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
            // Within a play the position only rises, but for the clock's carry running ahead of a
            // held-up engine (200 ms at most); only a stall of 0.7 s across the restart hides one.
            if (p < last - 0.3)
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

    // Watched until three returns are seen: a stall of the machine may hide one, never add one.
    int returns = 0;
    double last = 1.0, lowest = 10, highest = 0;
    const bool watched = QTest::qWaitFor([&] {
        const double p = pos();
        if (p >= 0) {
            lowest = std::min(lowest, p);
            highest = std::max(highest, p);
            if (p < last - 0.25)
                ++returns;
            last = p;
        }
        return returns >= 3;
    }, 20000);
    EXPECT_TRUE(watched) << returns << " returns";
    EXPECT_GE(lowest, 0.99);
    EXPECT_LT(highest, 1.5);

    // Cleared, the engine holds no loop and playback runs past the old end.
    ASSERT_TRUE(mp.setLoop(std::nullopt, std::nullopt));
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("ab-loop-a") == "no" && engine("ab-loop-b") == "no"; }, 5000))
        << engine("ab-loop-a").toStdString() << " " << engine("ab-loop-b").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pos() > 1.7; }, 5000))
        << "state " << mp.playState().value_or(-1) << " pos " << pos();
    EXPECT_FALSE(mp.setLoop(1.5, 1.0));
}

// The stop cuts playback at a point and holds there with the media loaded (the file's own loop
// does not take it for the end); with repeats the engine first goes back that many times; cleared,
// or with another source, playback runs on and the file's loop is back.
TEST_F(MpvPlayerTest, StopAtHoldsThereRepeatsFirstAndClears)
{
    ASSERT_TRUE(mp.setPlayCount(3));
    openPlaying("three.wav");
    ASSERT_TRUE(mp.setStopAt(0.8, 0, 0));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(mp.setCurrentPosition(0.3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pos() > 0.5; }, 5000)) << pos();
        ASSERT_TRUE(positionHolds());
        EXPECT_NEAR(pos(), 0.8, 0.01);
        EXPECT_EQ(mp.playState(), PlayStateValue::Playing);   // held by the stop, not stopped
    }

    // With repeats: the engine spends them, never leaves the stretch and holds at its end.
    ASSERT_TRUE(mp.setStopAt(1.4, 2, 1.0));
    ASSERT_TRUE(mp.setCurrentPosition(1.0));
    double lowest = 10, highest = 0;
    const bool held = QTest::qWaitFor([&] {
        const double p = pos();
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
        return engine("ab-loop-count") == "0" && positionHolds();
    }, 10000);
    EXPECT_TRUE(held) << engine("ab-loop-count").toStdString() << ", at " << pos();
    EXPECT_GE(lowest, 0.99);
    EXPECT_LE(highest, 1.41);
    EXPECT_NEAR(pos(), 1.4, 0.01);

    // Cleared at the stop: the file's loop comes back once a seek has taken the engine off it
    // (given back at the stop, the engine would start the media over), and playback runs on.
    ASSERT_TRUE(mp.setStopAt(std::nullopt, 0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("end") == "none" && engine("ab-loop-a") == "no"; }, 5000))
        << engine("end").toStdString() << " " << engine("ab-loop-a").toStdString();
    EXPECT_TRUE(positionHolds());
    EXPECT_NEAR(pos(), 1.4, 0.01);
    ASSERT_TRUE(mp.setCurrentPosition(1.0));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return pos() > 1.6 && engine("ab-loop-count") == "inf" && engine("loop-file") == "2";
    }, 5000)) << pos() << " " << engine("ab-loop-count").toStdString() << " " << engine("loop-file").toStdString();

    ASSERT_TRUE(mp.setStopAt(0.5, 0, 0));
    openPlaying("one.wav");
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("end") == "none" && pos() > 0.6; }, 5000))
        << engine("end").toStdString() << " at " << pos();

    EXPECT_FALSE(mp.setStopAt(-1.0, 0, 0));
    EXPECT_FALSE(mp.setStopAt(1.0, 1, 1.5));   // repeats back to a point past the stop
}

// A seek to just before the loop's end lands where the output's buffer already holds the loop's
// start: the position heard comes round to the start and plays on, pass after pass.
TEST_F(MpvPlayerTest, SeekJustBeforeTheLoopsEndComesRoundToItsStart)
{
    openPlaying("three.wav");
    ASSERT_TRUE(mp.setLoop(1.0, 1.5));
    for (double target : {1.48, 1.45, 1.4}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(mp.setCurrentPosition(target));
        double lowest = 10;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const double p = pos();
            lowest = std::min(lowest, p);
            return lowest < 1.2 && p > 1.3;   // round to the start, and on through the loop
        }, 5000)) << "the position stayed at " << pos();
        EXPECT_GE(lowest, 0.99);
    }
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

// A second source put before the first has opened, and a seek put before the second has: the
// player reports the second's length, never the first's, and plays it from the seek.
TEST_F(MpvPlayerTest, SecondSourcePutWhileTheFirstOpensWins)
{
    ASSERT_TRUE(mp.setURL(url("one.wav")));
    ASSERT_TRUE(mp.setURL(url("three.wav")));
    ASSERT_TRUE(mp.setCurrentPosition(1.5));
    EXPECT_EQ(pos(), 1.5);
    std::vector<double> lengths;
    double first = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (const auto d = mp.duration())
            lengths.push_back(*d);
        if (mp.playState() == PlayStateValue::Playing && first < 0)
            first = pos();
        return first >= 0 && pos() > 1.8;
    }, 10000)) << "state " << mp.playState().value_or(-1) << " pos " << pos();
    EXPECT_EQ(mp.URL(), url("three.wav"));
    ASSERT_FALSE(lengths.empty());
    for (double d : lengths)
        EXPECT_NEAR(d, 3.0, 0.01);
    EXPECT_GE(first, 1.5 - 0.01) << "played from the start, not from the seek";
    EXPECT_LT(first, 2.0);
    EXPECT_NEAR(engineNumber("duration"), 3.0, 0.01);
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
        EXPECT_EQ(mp.playState(), PlayStateValue::Undefined);
        EXPECT_FALSE(mp.currentPosition().has_value());
        EXPECT_FALSE(mp.duration().has_value());
        // Commands on it fail quietly; play tries the source again, which fails the same way.
        EXPECT_FALSE(mp.setCurrentPosition(1.0));
        EXPECT_FALSE(mp.pause());
        EXPECT_FALSE(mp.stop());
        EXPECT_EQ(mp.play(), opening && !bad.isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return mp.playState() == PlayStateValue::Undefined; }, 10000))
            << "state " << mp.playState().value_or(-1);
        EXPECT_FALSE(mp.currentPosition().has_value());
    }
    openPlaying("one.wav");
}

// Set before and while playing, the engine itself takes them; and what it reports is what reads
// back, not only what was last asked.
TEST_F(MpvPlayerTest, VolumeAndMuteReachTheEngine)
{
    EXPECT_EQ(mp.volume(), 50);
    EXPECT_DOUBLE_EQ(engineNumber("volume"), 50);
    ASSERT_TRUE(mp.setVolume(30));
    ASSERT_TRUE(mp.setMute(true));
    openPlaying("one.wav");
    EXPECT_TRUE(QTest::qWaitFor([&] { return engineNumber("volume") == 30 && engine("mute") == "yes"; }, 5000))
        << engine("volume").toStdString() << " " << engine("mute").toStdString();
    EXPECT_EQ(mp.volume(), 30);
    EXPECT_EQ(mp.mute(), true);
    ASSERT_TRUE(mp.setMute(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("mute") == "no"; }, 5000));
    EXPECT_EQ(mp.mute(), false);
}

}  // namespace
