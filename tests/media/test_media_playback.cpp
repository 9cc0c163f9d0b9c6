// Media files of every offered type, and broken ones, through LoadAudio and the real player.
#include "media/Media.h"
#include "core/CommonDialog.h"
#include "player/MpvPlayer.h"
#include "support/AudioFixtures.h"
#include "support/FakeDialogs.h"
#include "support/Harness.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds its audio files once for the whole suite in a shared temporary folder; each test gets a
// fresh RealPlayerCtx, whose player and dialogs are checked.
class MediaPlayback : public ::testing::Test {
protected:
    // A 2-second sine WAV is written and ffmpeg converts it to each other offered type; any failed
    // conversion aborts the suite with the reason given.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        ASSERT_TRUE(writeSineWav(path("s.wav"), 2.0));
        struct Conv { const char *name; QStringList opts; };
        const Conv convs[] = {
            {"s.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}},
            {"s.wma", {"-c:a", "wmav2", "-f", "asf"}},
            {"s.au", {"-c:a", "pcm_s16be", "-f", "au"}},
            // ffmpeg's RealAudio 1.0 encoder writes files with broken timestamps; AC-3 in
            // RealMedia is what it muxes soundly.
            {"s.rm", {"-c:a", "ac3", "-b:a", "96k", "-f", "rm"}},
        };
        for (const Conv &cv : convs) {
            QString why;
            ASSERT_TRUE(ffmpegConvert(path("s.wav"), path(QString::fromLatin1(cv.name)), cv.opts, &why))
                << cv.name << ": " << why.toStdString();
        }
        // The .ram is a playlist: a comment line, then the URL of s.mp3, so it should report the
        // mp3's 2-second length.
        writeAll(path("s.ram"), ("# lesson\r\nfile://" + path("s.mp3") + "\r\n").toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QString path(const QString &name) { return dir->path() + QLatin1Char('/') + name; }
    static QString path(const char *name) { return path(QString::fromLatin1(name)); }

    // Static so all tests share the fixtures; deleted and reset to null once the suite ends.
    static QTemporaryDir *dir;
    RealPlayerCtx k;
};

QTemporaryDir *MediaPlayback::dir = nullptr;

TEST_F(MediaPlayback, EachOfferedTypeOpensAndPlays)
{
    // One player loads the files in turn, so each load also replaces a source that is still
    // playing.
    for (const char *name : {"s.wav", "s.mp3", "s.wma", "s.au", "s.rm", "s.ram"}) {
        SCOPED_TRACE(name);
        media::LoadAudio(k.c, path(name));
        EXPECT_EQ(k.mp.URL(), QStringLiteral("file://") + path(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return k.mp.playState() == PlayStateValue::Playing; }, 10000))
            << "state " << k.mp.playState().value_or(-1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return k.mp.duration().has_value(); }, 5000));
        // Every format must report a length within 0.15 s of the 2 seconds written.
        EXPECT_NEAR(*k.mp.duration(), 2.0, 0.15);
        const double p0 = k.mp.currentPosition().value_or(0);
        // The position must move more than 0.25 s beyond the first reading, showing the file plays
        // rather than merely opened.
        EXPECT_TRUE(QTest::qWaitFor([&] { return k.mp.currentPosition().value_or(0) > p0 + 0.25; }, 5000));
    }
    EXPECT_TRUE(k.dlg.questions.empty());
    EXPECT_TRUE(k.dlg.errors.isEmpty());
}

// Nothing here plays, or plays for long: each ends with no media or stopped, silently, and
// the player takes the next file as usual.
TEST_F(MediaPlayback, BrokenMediaEndsQuietly)
{
    writeAll(path("empty.mp3"), QByteArray());
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same noise bytes on every run.
    QRandomGenerator rng(7);
    for (char &b : noise)
        b = static_cast<char>(rng.bounded(256));
    writeAll(path("noise.wma"), noise);
    // Truncated copies: the first 1500 bytes of the mp3, and only 30 bytes of the WAV.
    writeAll(path("cut.mp3"), readAll(path("s.mp3")).left(1500));
    writeAll(path("cut.wav"), readAll(path("s.wav")).left(30));
    ASSERT_TRUE(QDir(dir->path()).mkpath(QStringLiteral("folder.mp3")));
    writeAll(path("nothing.ram"), ("file://" + path("missing.mp3") + "\n").toUtf8());
    writeAll(path("blank.ram"), "# only a comment\n\n");

    for (const char *name : {"missing.mp3", "empty.mp3", "noise.wma", "cut.mp3", "cut.wav", "folder.mp3",
                             "nothing.ram", "blank.ram"}) {
        SCOPED_TRACE(name);
        media::LoadAudio(k.c, path(name));
        // The player keeps the URL, and the window its title, even when the file cannot play.
        EXPECT_EQ(k.mp.URL(), QStringLiteral("file://") + path(name));
        EXPECT_EQ(k.window.windowTitle(), QStringLiteral("Velmora - ") + path(name));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const int s = k.mp.playState().value_or(-1);
            // Either an empty player or a stopped one counts as ending quietly.
            return s == PlayStateValue::Undefined || s == PlayStateValue::Stopped;
        }, 10000)) << "state " << k.mp.playState().value_or(-1);
    }
    EXPECT_TRUE(k.dlg.questions.empty());
    EXPECT_TRUE(k.dlg.errors.isEmpty());

    // After all the failures a good file must still play, so the player is left usable.
    media::LoadAudio(k.c, path("s.wav"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return k.mp.playState() == PlayStateValue::Playing; }, 10000));
}

}  // namespace
