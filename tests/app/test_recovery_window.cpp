// The program itself on a private X display: text typed into its pane survives SIGKILL and is
// offered and restored at the next start; SIGTERM ends it as the close box would.
#include "text/Recovery.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include <csignal>

namespace {

// Runs a short X tool to its end (bounded) and gives its output.
QString tool(const QString &display, const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000))
        p.kill(), p.waitForFinished(2000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

struct Display {
    QProcess xvfb;
    QString name;

    // A display number of its own, told by the server once it listens. No reset when the last
    // client leaves: every short xdotool call would otherwise reset the server, and a program
    // connecting during a reset is refused.
    bool start()
    {
        xvfb.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!xvfb.waitForStarted(10000))
            return false;
        QByteArray out;
        const bool told = QTest::qWaitFor([&] {
            out += xvfb.readAllStandardOutput();
            return out.contains('\n') || xvfb.state() != QProcess::Running;
        }, 20000);
        if (!told || !out.contains('\n'))
            return false;
        name = ":" + QString::fromLatin1(out.trimmed());
        return true;
    }
    ~Display()
    {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000))
            xvfb.kill(), xvfb.waitForFinished(2000);
    }
};

struct Program {
    QProcess p;
    Program(const QString &display, const QString &home, const QString &binary = VELMORA_BINARY)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_STATE_HOME", home + "/state");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(binary, {});
    }
    QString pid() const { return QString::number(p.processId()); }
    bool killHard()
    {
        p.kill();   // SIGKILL: no close step, no destructor
        return p.waitForFinished(10000);
    }
    ~Program()
    {
        if (p.state() != QProcess::NotRunning)
            killHard();
    }
};

// The visible top-level windows of a process titled exactly "Velmora" (the main window while no
// media is open, and a message box).
QStringList velmoraWindows(const QString &display, const Program &app)
{
    if (app.p.state() != QProcess::Running)
        return {};   // a pid of 0 would match windows of no process at all
    return tool(display, "xdotool", {"search", "--onlyvisible", "--pid", app.pid(), "--name", "^Velmora$"})
        .split('\n', Qt::SkipEmptyParts);
}

QSize windowSize(const QString &display, const QString &win)
{
    int w = 0, h = 0;
    for (const QString &l : tool(display, "xdotool", {"getwindowgeometry", "--shell", win}).split('\n')) {
        if (l.startsWith("WIDTH="))
            w = l.mid(6).toInt();
        if (l.startsWith("HEIGHT="))
            h = l.mid(7).toInt();
    }
    return {w, h};
}

// What a failed wait saw: the program's windows and the state folder.
std::string diagnosis(const QString &display, const Program &app, const QString &folder)
{
    QString out = QString("program %1 %2\n").arg(app.pid(), app.p.state() == QProcess::Running ? "running" : "ended");
    for (const QString &w : tool(display, "xdotool", {"search", "--pid", app.pid(), "--name", "."}).split('\n', Qt::SkipEmptyParts)) {
        const QSize s = windowSize(display, w);
        out += QString("window %1 '%2' %3x%4\n").arg(w, tool(display, "xdotool", {"getwindowname", w})).arg(s.width()).arg(s.height());
    }
    out += "state folder: " + QDir(folder).entryList(QDir::Files).join(' ');
    return out.toStdString();
}

// The copies in the state folder, by file name, with their texts.
std::map<QString, QString> copiesIn(const QString &folder)
{
    std::map<QString, QString> out;
    for (const QString &n : QDir(folder).entryList({"*.txt"}, QDir::Files)) {
        QFile f(folder + "/" + n);
        QString why;
        if (f.open(QIODevice::ReadOnly))
            if (auto c = text::parseCopy(f.readAll(), why))
                out[n] = c->text;
    }
    return out;
}

TEST(RecoveryWindow, TextTypedSurvivesSigkillAndIsRestored)
{
    for (const char *t : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(t).isEmpty())
            GTEST_SKIP() << t << " is not installed (scripts/deps.sh installs it)";
    Display x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString folder = home.path() + "/state/velmora";
    const QString typed = "listen and write 42";

    QString mainWin;
    {
        Program first(x.name, home.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(mainWin = velmoraWindows(x.name, first).value(0)).isEmpty(); }, 30000))
            << "no window\n" << diagnosis(x.name, first, folder);
        // Into the pane: a click in the left middle of the window, where the pane lies at any size.
        const QSize size = windowSize(x.name, mainWin);
        const int w = size.width(), h = size.height();
        ASSERT_GT(w, 0);
        // A click the window was not ready for, under load, lands nowhere: click and type again.
        bool copied = false;
        for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
            tool(x.name, "xdotool", {"mousemove", "--window", mainWin, QString::number(w * 3 / 10),
                                     QString::number(h * 35 / 100), "click", "1"});
            tool(x.name, "xdotool", {"type", "--delay", "10", typed});
            // The copy appears on its own, without any ending of the program.
            copied = QTest::qWaitFor([&] {
                const auto copies = copiesIn(folder);
                return copies.size() == 1 && copies.begin()->second.endsWith(typed);
            }, 15000);
        }
        ASSERT_TRUE(copied) << "no copy of the typed text\n" << diagnosis(x.name, first, folder);
        ASSERT_TRUE(first.killHard());
    }
    const auto left = copiesIn(folder);
    ASSERT_EQ(left.size(), 1u);

    Program second(x.name, home.path());
    // The question shows over the main window, smaller than it; Return answers Yes, its default
    // button.
    QString box;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList wins = velmoraWindows(x.name, second);
        if (wins.size() < 2)
            return false;
        qint64 smallest = -1;
        for (const QString &w : wins) {
            const QSize size = windowSize(x.name, w);
            if (smallest < 0 || qint64(size.width()) * size.height() < smallest) {
                smallest = qint64(size.width()) * size.height();
                box = w;
            }
        }
        return true;
    }, 30000)) << "not offered\n" << diagnosis(x.name, second, folder);
    tool(x.name, "xdotool", {"windowfocus", "--sync", box});
    tool(x.name, "xdotool", {"key", "Return"});
    // Restored: the text is in the pane again as unsaved text, so this program keeps a copy of
    // it under its own name, and the copy left behind is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto copies = copiesIn(folder);
        return copies.size() == 1 && copies.begin()->first != left.begin()->first
               && copies.begin()->second == left.begin()->second;
    }, 30000)) << "not restored\n" << diagnosis(x.name, second, folder);
    EXPECT_TRUE(copiesIn(folder).begin()->first.startsWith("copy-" + second.pid() + "-"));
}

// A logout or shutdown (SIGTERM, SIGHUP): the typing of the last second is in the copy, no lock
// file stays, and the program ends in order, its close step writing the settings file.
TEST(RecoveryWindow, EndSignalsWriteTheCopyAndEndAsTheCloseBoxWould)
{
    for (const char *t : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(t).isEmpty())
            GTEST_SKIP() << t << " is not installed (scripts/deps.sh installs it)";
    Display x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        QTemporaryDir home;
        const QString folder = home.path() + "/state/velmora";
        // A program of its own, so that its settings file is written beside it, not beside the
        // build's.
        const QString binary = home.path() + "/bin/velmora";
        QDir().mkpath(home.path() + "/bin");
        ASSERT_TRUE(QFile::copy(VELMORA_BINARY, binary));
        Program app(x.name, home.path(), binary);
        QString win;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(win = velmoraWindows(x.name, app).value(0)).isEmpty(); }, 30000))
            << "no window\n" << diagnosis(x.name, app, folder);
        const QSize size = windowSize(x.name, win);
        // Typed until a copy shows that the pane takes the keys; then a little more, and the
        // signal well within the second before the next copy.
        bool copied = false;
        for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
            tool(x.name, "xdotool", {"mousemove", "--window", win, QString::number(size.width() * 3 / 10),
                                     QString::number(size.height() * 35 / 100), "click", "1"});
            tool(x.name, "xdotool", {"type", "--delay", "10", "first"});
            copied = QTest::qWaitFor([&] { return copiesIn(folder).size() == 1; }, 15000);
        }
        ASSERT_TRUE(copied) << diagnosis(x.name, app, folder);
        tool(x.name, "xdotool", {"type", "--delay", "10", " last"});
        QTest::qWait(150);   // the keys reach the program
        ASSERT_EQ(::kill(pid_t(app.p.processId()), sig), 0);
        ASSERT_TRUE(app.p.waitForFinished(15000)) << "still running";
        EXPECT_EQ(app.p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.p.exitCode(), 0);
        const auto copies = copiesIn(folder);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(copies.begin()->second.endsWith("first last")) << copies.begin()->second.toStdString();
        EXPECT_TRUE(QDir(folder).entryList({"*.lock"}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(home.path() + "/bin/Settings.set")) << "no close step";
    }
}

}  // namespace
