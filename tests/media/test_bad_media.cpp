// Media that cannot be played, or only in part, through the real engine (null audio output),
// LoadAudio and the monitor tick: nothing crashes, hangs or asks anything; the player settles,
// the status line shows the new file's own state and the learner is told, without a question,
// that it cannot be played; and the next good file plays.
#include "core/AppCtx.h"
#include "core/CommonDialog.h"
#include "media/Media.h"
#include "player/MpvPlayer.h"
#include "repeat/Repeat.h"
#include "support/AudioFixtures.h"
#include "support/FakeDialogs.h"
#include "support/Harness.h"
#include "support/RecordingView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class StatusView : public repeat::MonitorView {
public:
    QString status = QStringLiteral("复读区间: 0:00.000-0:00.000    播放时间: 0:00.000/0:00.000");
    bool cannotPlay = false;
    double barWidth() override { return 6000; }
    void setMarkerLeft(double) override {}
    void setMarkerWidth(double) override {}
    void setStatus(const QString &text) override { status = text; }
    void applyEnablingRule() override {}
    void showCannotPlay(bool on) override { cannotPlay = on; }
};

// What the status line shows for media that could not be opened: its reset region, no time.
const QString kNothingPlays = QStringLiteral("复读区间: 00:00.000-00:00.000    播放时间: 00:00.000/00:00.000");

// The window's pieces around the real player.
struct Rig : RealPlayerCtx {
    StatusView view;
    repeat::EngineLoop loop;
    repeat::StatusMemo status;

    Rig()
    {
        mp.setPlayCount(9999);   // as the window sets it at start-up
        view.status = QStringLiteral("复读区间: 0:00.000-0:00.000    播放时间: 0:00.000/0:00.000");
    }

    void tick() { repeat::Tick(st, mp, view, loop, status); }
    // Ticks (and lets the engine's events in) until cond holds or the deadline passes.
    template <class F> bool tickUntil(F cond, int ms = 10000)
    {
        return QTest::qWaitFor([&] { tick(); return cond(); }, ms);
    }
    // A fixed number of ticks at the timer's pace, to see that a settled state stays.
    void tickFor(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            QTest::qWait(20);
            tick();
        }
    }
    int state() { return mp.playState().value_or(-1); }
};

bool noDialogWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog *>(w))
            return false;
    return true;
}

// 16-bit mono WAV whose header claims `claimedSeconds` of data but holds `realSeconds`.
bool writeLyingWav(const QString &path, double realSeconds, double claimedSeconds)
{
    const int rate = 44100;
    const quint32 claimed = quint32(std::min(claimedSeconds * rate * 2, 4.0e9));
    return writeBytes(path, wavHeader(rate, 1, claimed) +
                                pcm16(qint64(realSeconds * rate), 1, [](qint64 i, int) { return (i % 100) * 200 - 10000; }));
}

// A server on the loopback address that accepts and never answers, and tells whether anyone
// came: the test's stand-in for a web address named inside a file.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        for (int c : clients_)
            ::close(c);
        if (fd_ >= 0)
            ::close(fd_);
    }
    int port() const { return port_; }
    QByteArray url(const char *file) const { return "http://127.0.0.1:" + QByteArray::number(port_) + "/" + file; }
    // Takes any waiting connection; true once one has come.
    bool visited()
    {
        for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;)
            clients_.push_back(c);
        return !clients_.empty();
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

class BadMediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        ASSERT_TRUE(writeSineWav(path("before.wav"), 3.0));
        ASSERT_TRUE(writeSineWav(path("after.wav"), 2.0));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QString path(const QString &name) { return dir->path() + QLatin1Char('/') + name; }

    // A good file playing, its length learnt and shown.
    void startGood()
    {
        media::LoadAudio(r.c, path("before.wav"));
        ASSERT_TRUE(r.tickUntil([&] { return r.view.status.endsWith(QLatin1String("/00:03.000")); }))
            << "state " << r.state() << " status " << r.view.status.toStdString();
    }

    // The next good file plays: the tick learns its length and loops it.
    void nextGoodPlays(const std::string &after)
    {
        media::LoadAudio(r.c, path("after.wav"));
        EXPECT_TRUE(r.tickUntil([&] {
            return r.state() == PlayStateValue::Playing && r.view.status.endsWith(QLatin1String("/00:02.000"));
        })) << "after " << after << ": state " << r.state() << " status " << r.view.status.toStdString();
        EXPECT_FLOAT_EQ(r.st.EndPos, repeat::f32(double(repeat::f32(2.0)) - 0.03)) << after;
    }

    static QTemporaryDir *dir;
    Rig r;
};

QTemporaryDir *BadMediaTest::dir = nullptr;

TEST_F(BadMediaTest, UnplayableSourcesLeaveNoMediaAndSaySo)
{
    ASSERT_TRUE(r.mp.isValid());
    // Fixtures.
    ASSERT_TRUE(writeBytes(path("empty.mp3"), QByteArray()));
    ASSERT_TRUE(writeBytes(path("missing.ram"), "nothere.mp3\r\n"));
    ASSERT_TRUE(writeBytes(path("self.ram"), "self.ram\r\n"));
    ASSERT_TRUE(QDir(dir->path()).mkdir(QStringLiteral("x.mp3")));
    // Where permissions would not stop root (CI runs as root), a path that cannot be opened by
    // anyone: its parent is an ordinary file (ENOTDIR), or it is a link to a file now gone.
    ASSERT_TRUE(writeBytes(path("plain.txt"), "not a folder\r\n"));
    ASSERT_TRUE(writeSineWav(path("target.wav"), 1.0));
    ASSERT_TRUE(QFile::link(path("target.wav"), path("dangling.mp3")));
    ASSERT_TRUE(QFile::remove(path("target.wav")));

    struct Case { const char *what; QString file; };
    std::vector<Case> cases = {
        {"zero bytes", path("empty.mp3")},
        {".ram naming a missing file", path("missing.ram")},
        {".ram naming itself", path("self.ram")},
        {"folder named x.mp3", path("x.mp3")},
        {"parent is an ordinary file", path("plain.txt/lesson.mp3")},
        {"dangling symbolic link", path("dangling.mp3")},
        {"no such file", path("nothere.mp3")},
    };
    if (geteuid() != 0) {
        ASSERT_TRUE(writeSineWav(path("locked.wav"), 1.0));
        ASSERT_TRUE(QFile::setPermissions(path("locked.wav"), QFileDevice::Permissions()));
        cases.push_back({"no read permission", path("locked.wav")});
    }

    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        startGood();
        EXPECT_FALSE(r.view.cannotPlay);

        media::LoadAudio(r.c, k.file);
        EXPECT_EQ(r.window.windowTitle(), QStringLiteral("Velmora - ") + k.file);
        EXPECT_EQ(r.mp.URL(), QStringLiteral("file://") + k.file);
        EXPECT_EQ(r.st.StartPos, 0.0f);
        EXPECT_EQ(r.st.EndPos, 0.0f);

        // The engine gives up on it: no media, so every tick ends at the play-state step.
        ASSERT_TRUE(r.tickUntil([&] { return r.state() == PlayStateValue::Undefined; }))
            << "state " << r.state();
        r.tickFor(15);
        EXPECT_EQ(r.state(), PlayStateValue::Undefined);
        // The new file's own state, not the previous file's times.
        EXPECT_EQ(r.view.status, kNothingPlays);
        EXPECT_EQ(r.st.MediaLen, 0.0f);
        EXPECT_EQ(r.st.EndPos, 0.0f);          // no default end point without playing media
        EXPECT_FALSE(r.mp.duration().has_value());
        EXPECT_TRUE(r.view.cannotPlay);

        // Play on a source still unplayable fails the same way.
        r.mp.play();
        ASSERT_TRUE(r.tickUntil([&] { return r.state() == PlayStateValue::Undefined; }));
        r.tickFor(5);
        EXPECT_EQ(r.state(), PlayStateValue::Undefined);

        EXPECT_TRUE(r.dlg.questions.empty());
        EXPECT_TRUE(r.dlg.errors.isEmpty()) << r.dlg.errors.join(u'\n').toStdString();
        EXPECT_TRUE(noDialogWindow());
        nextGoodPlays(k.what);
        EXPECT_FALSE(r.view.cannotPlay);
    }

    // Play tries the source again: a file that has come since it failed plays.
    startGood();
    media::LoadAudio(r.c, path("late.wav"));
    ASSERT_TRUE(r.tickUntil([&] { return r.state() == PlayStateValue::Undefined && r.view.cannotPlay; }));
    ASSERT_TRUE(writeSineWav(path("late.wav"), 2.0));
    EXPECT_TRUE(r.mp.play());
    EXPECT_TRUE(r.tickUntil([&] {
        return r.state() == PlayStateValue::Playing && r.view.status.endsWith(QLatin1String("/00:02.000"));
    })) << "state " << r.state() << " status " << r.view.status.toStdString();
    EXPECT_FALSE(r.view.cannotPlay);
}

// Files that decode in part, or not at all, but may look like audio to the engine: whatever it
// makes of them, a tick that sees them playing shows their length and loops inside it, and one
// the engine gives up on shows that nothing plays.
TEST_F(BadMediaTest, DamagedFilesPlayWhatTheyHoldOrNothing)
{
    ASSERT_TRUE(r.mp.isValid());
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(20261212);
    for (char &b : noise)
        b = char(rng.bounded(256));
    ASSERT_TRUE(writeBytes(path("noise.mp3"), noise));

    QString why;
    ASSERT_TRUE(ffmpegConvert(path("before.wav"), path("whole.mp3"), {QStringLiteral("-b:a"), QStringLiteral("64k")}, &why))
        << why.toStdString();
    QFile whole(path("whole.mp3"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray mp3 = whole.readAll();
    ASSERT_TRUE(writeBytes(path("truncated.mp3"), mp3.left(mp3.size() * 2 / 5)));
    ASSERT_TRUE(writeBytes(path("header-only.mp3"), mp3.left(300)));
    ASSERT_TRUE(writeLyingWav(path("hours.wav"), 1.0, 5 * 3600.0));

    struct Case { const char *what; QString file; bool mustPlay; };
    const Case cases[] = {
        {"random bytes named .mp3", path("noise.mp3"), false},
        {"mp3 cut at two fifths", path("truncated.mp3"), true},
        {"mp3 cut inside its first frames", path("header-only.mp3"), false},
        {"WAV whose header claims hours", path("hours.wav"), true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        startGood();
        const QString statusBefore = r.view.status;

        media::LoadAudio(r.c, k.file);
        bool sawPlaying = false;
        // Settles: the engine plays it, has played what there was, or gives up on it.
        ASSERT_TRUE(r.tickUntil([&] {
            const int s = r.state();
            sawPlaying = sawPlaying || s == PlayStateValue::Playing;
            return s == PlayStateValue::Playing || s == PlayStateValue::Undefined || s == PlayStateValue::Stopped;
        })) << "state " << r.state();
        if (k.mustPlay)
            EXPECT_EQ(r.state(), PlayStateValue::Playing);

        if (r.state() == PlayStateValue::Playing) {
            ASSERT_TRUE(r.tickUntil([&] { return r.mp.duration().has_value() && r.st.EndPos != 0; }));
            r.tick();
            const float len = r.st.MediaLen;
            EXPECT_EQ(len, repeat::f32(*r.mp.duration()));
            EXPECT_EQ(r.st.EndPos, repeat::f32(double(len) - 0.03));
            EXPECT_TRUE(r.view.status.endsWith(QLatin1Char('/') + repeat::Ms2t(len)))
                << r.view.status.toStdString();
            // Whatever the claimed length, the position stays inside it while it plays on.
            r.tickFor(25);
            const auto p = r.mp.currentPosition();
            ASSERT_TRUE(p.has_value());
            EXPECT_GE(*p, 0.0);
            EXPECT_LE(*p, double(len) + 0.001);
        } else if (r.state() == PlayStateValue::Undefined) {
            r.tickFor(15);
            EXPECT_EQ(r.view.status, kNothingPlays);
            EXPECT_TRUE(r.view.cannotPlay);
        } else if (!sawPlaying) {
            r.tickFor(15);
            EXPECT_EQ(r.view.status, statusBefore);
        }
        EXPECT_TRUE(r.dlg.questions.empty());
        EXPECT_TRUE(r.dlg.errors.isEmpty());
        EXPECT_TRUE(noDialogWindow());
        nextGoodPlays(k.what);
    }
}

TEST_F(BadMediaTest, FileDeletedWhilePlaying)
{
    ASSERT_TRUE(r.mp.isValid());
    ASSERT_TRUE(writeSineWav(path("victim.wav"), 3.0));
    media::LoadAudio(r.c, path("victim.wav"));
    ASSERT_TRUE(r.tickUntil([&] { return r.view.status.endsWith(QLatin1String("/00:03.000")); }));
    ASSERT_TRUE(QFile::remove(path("victim.wav")));

    // A file removed from its folder stays readable to whoever has it open (so on Linux): the
    // open file plays on, and the region keeps looping inside it, pass after pass.
    r.st.StartPos = 0.5f;
    r.st.EndPos = 1.5f;
    int wraps = 0;
    double last = 0;
    EXPECT_TRUE(r.tickUntil([&] {
        const double p = r.mp.currentPosition().value_or(-1);
        EXPECT_EQ(r.state(), PlayStateValue::Playing);
        if (p < last - 0.5)
            ++wraps;
        last = p;
        return wraps >= 2;
    }, 20000)) << "state " << r.state() << " at " << last;
    const auto p = r.mp.currentPosition();
    ASSERT_TRUE(p.has_value());
    EXPECT_GE(*p, 0.5 - 0.05);
    EXPECT_LE(*p, 1.5 + 0.05);

    // Stopped and started again, it is still the open file: it plays again from its start.
    r.mp.stop();
    EXPECT_EQ(r.state(), PlayStateValue::Stopped);
    r.mp.play();
    EXPECT_TRUE(r.tickUntil([&] { return r.state() == PlayStateValue::Playing && r.mp.currentPosition().value_or(0) > 0.6; }));
    EXPECT_TRUE(r.dlg.errors.isEmpty());
    EXPECT_TRUE(noDialogWindow());
    nextGoodPlays("deleted file");
}

// A "media file" that is really a playlist or a streaming index naming a web address is not
// followed; a .ram the user opened that names a stream is. A stream that never answers holds
// nothing up: the next file plays at once.
TEST_F(BadMediaTest, NetworkOnlyForAStreamThatARamNames)
{
    ASSERT_TRUE(r.mp.isValid());
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    ASSERT_TRUE(writeBytes(path("playlist.mp3"), "#EXTM3U\n" + server.url("a.mp3") + "\n"));
    ASSERT_TRUE(writeBytes(path("index.wma"), "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" +
                                                  server.url("seg.ts") + "\n#EXT-X-ENDLIST\n"));
    for (const char *name : {"playlist.mp3", "index.wma"}) {
        SCOPED_TRACE(name);
        startGood();
        media::LoadAudio(r.c, path(name));
        const bool settled = r.tickUntil([&] {
            const int s = r.state();
            return server.visited() || s == PlayStateValue::Undefined || s == PlayStateValue::Stopped;
        });
        r.tickFor(15);
        ASSERT_FALSE(server.visited()) << "the engine followed an address inside the file";
        EXPECT_TRUE(settled) << "state " << r.state();
    }

    ASSERT_TRUE(writeBytes(path("radio.ram"), server.url("live.rm") + "\r\n"));
    media::LoadAudio(r.c, path("radio.ram"));
    EXPECT_TRUE(r.tickUntil([&] { return server.visited(); })) << "state " << r.state();
    EXPECT_TRUE(r.dlg.errors.isEmpty());
    EXPECT_TRUE(noDialogWindow());
    nextGoodPlays("a stream that never answers");
}

}  // namespace
