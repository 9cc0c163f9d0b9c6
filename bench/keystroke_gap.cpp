// Typing into a 10 MB text while the recovery copy is kept: the longest gap between two
// keystrokes handled, beside the same typing with no copy kept. Keys are posted at a steady
// 5 ms, faster than anyone types, so any stall of the window's thread shows as a longer gap.
// Target: under 20 ms with the copy kept. Exit status 1 when missed.
//
//   keystroke_gap [--seconds=S] [--rounds=N]
#include "BenchSupport.h"
#include "codec/TextCodec.h"
#include "player/NoPlayer.h"
#include "support/WindowPieces.h"
#include "text/Recovery.h"
#include "text/TextFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr double kTargetMs = 20;
constexpr int kKeyEveryMs = 5;

// Counts the keys the pane handles and the time between them.
class KeyClock : public QObject {
public:
    std::vector<double> gapsMs;
    QElapsedTimer clock;
    qint64 last = -1;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                gapsMs.push_back((now - last) / 1e6);


            last = now;
        }
        return false;
    }
};

struct Round {
    double longestMs = 0, p99Ms = 0, medianMs = 0;
    int keys = 0;
    int copies = 0;               // distinct copies seen on disk while typing
    double lastCopyAfterMs = -1;  // from the last key to a copy holding the final text
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

// The window's pieces, the pane shown at a working size.
struct Pieces : WindowPieces<NoPlayer, NoDialogs> {
    Pieces()
    {
        window.resize(800, 600);
        Rtb.setGeometry(10, 10, 780, 500);
        rtb2.hide();
        Combo1.hide();
        window.show();
    }
    // The text loaded as the program loads a transcript, the cursor at its end.
    void load(const QString &file)
    {
        QString why;
        if (!text::bindTextFile(c, file, why))
            qFatal("cannot load %s: %s", qPrintable(file), qPrintable(why));
        Rtb.moveCursor(QTextCursor::End);
        Rtb.setFocus();
        QApplication::processEvents();
    }
};

Round typeFor(const QString &file, double seconds, const QString *folder)
{
    // As in the program: the copy is kept from the start, then a transcript is loaded.
    Pieces p;
    std::unique_ptr<text::Recovery> keeper;
    if (folder) {
        keeper = std::make_unique<text::Recovery>(p.c, *folder);
        keeper->start();
    }
    p.load(file);
    KeyClock keys;
    p.Rtb.installEventFilter(&keys);
    keys.clock.start();

    Round r;
    // Each copy written replaces the file: a new inode. Watched from a thread of its own, so
    // that looking costs the window's thread nothing.
    const QByteArray copyPath = keeper ? QFile::encodeName(keeper->copyPath()) : QByteArray();
    std::atomic<bool> watching{!copyPath.isEmpty()};
    std::atomic<int> copies{0};
    std::thread watcher([&] {
        ino_t seen = 0;
        while (watching) {
            struct stat st {};
            if (::stat(copyPath.constData(), &st) == 0 && st.st_ino != seen) {
                seen = st.st_ino;
                ++copies;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    // A steady stream of keys: letters, and a line break now and then.
    QTimer typist;
    typist.setTimerType(Qt::PreciseTimer);
    typist.setInterval(kKeyEveryMs);
    int sent = 0;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        const bool enter = ++sent % 60 == 0;
        const int key = enter ? Qt::Key_Return : Qt::Key_A + sent % 26;
        const QString t = enter ? QStringLiteral("\r") : QString(QChar(u'a' + sent % 26));
        QCoreApplication::postEvent(&p.Rtb, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, t));
        QCoreApplication::postEvent(&p.Rtb, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, t));
    });

    QElapsedTimer run;
    run.start();
    typist.start();
    while (run.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    typist.stop();
    QApplication::processEvents();   // the keys already posted

    r.keys = int(keys.gapsMs.size()) + 1;
    r.longestMs = keys.gapsMs.empty() ? 0 : *std::max_element(keys.gapsMs.begin(), keys.gapsMs.end());
    r.p99Ms = percentile(keys.gapsMs, 0.99);
    r.medianMs = percentile(keys.gapsMs, 0.5);

    if (keeper) {
        // How long after the last key a copy holds the final text, the window's loop running.
        const QString final = text::paneText(p.Rtb);
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QFile f(keeper->copyPath());
            if (f.open(QIODevice::ReadOnly)) {
                QString why;
                const auto copy = text::parseCopy(f.readAll(), why);
                if (copy && copy->text == final) {
                    r.lastCopyAfterMs = after.nsecsElapsed() / 1e6;
                    break;
                }
            }
        }
        keeper->retire();
    }
    watching = false;
    watcher.join();
    r.copies = copies;
    return r;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    double seconds = 4;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (!std::strncmp(argv[i], "--seconds=", 10))
            seconds = std::atof(argv[i] + 10);
        else if (!std::strncmp(argv[i], "--rounds=", 9))
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }

    // About 10 MB of dictation lines, ASCII and Chinese mixed.
    const QStringList words = {"listen", "and", "write", "听写", "第一课", "sentence", "复读", "again",
                               "the", "录音", "practice", "每天"};
    QString docForm;
    qint64 bytes = 0;
    int lines = 0;
    for (; bytes < 10 * 1024 * 1024; ++lines) {
        QString line = QString::number(lines) + QLatin1Char(' ');
        for (int w = 0; line.size() < 29 + (lines % 17); ++w)
            line += words[(lines + w * 5) % words.size()] + QLatin1Char(' ');
        bytes += line.toUtf8().size() + 2;   // saved with CR LF
        docForm += line + QLatin1Char('\n');
    }
    const double mb = bytes / 1048576.0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lesson.txt"));
    {
        QFile f(file);
        const QByteArray b = codec::encode(docForm.replace(QLatin1Char('\n'), QLatin1String("\r\n")), codec::Encoding::Utf8);
        if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size())
            return 2;
        docForm = QString();
    }

    // The one piece of the copy done on the window's thread: taking the pane's text.
    double snapshotMs = 0;
    {
        Pieces p;
        p.load(file);
        std::vector<double> t;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer c;
            c.start();
            const QString raw = p.Rtb.document()->toRawText();
            t.push_back(c.nsecsElapsed() / 1e6);
        }
        snapshotMs = percentile(t, 0.5);
    }

    const QString folder = dir.path() + QStringLiteral("/velmora");
    std::vector<Round> off, on;
    for (int i = 0; i < rounds; ++i) {
        // Alternate, so that neither side always runs on a warmer or busier machine.
        if (i % 2 == 0) {
            off.push_back(typeFor(file, seconds, nullptr));
            on.push_back(typeFor(file, seconds, &folder));
        } else {
            on.push_back(typeFor(file, seconds, &folder));
            off.push_back(typeFor(file, seconds, nullptr));
        }
    }

    std::printf("typing into a %.1f MB text (%d lines): a key every %d ms for %.0f s, %d rounds each\n", mb, lines,
                kKeyEveryMs, seconds, rounds);
    std::printf("%-16s %5s %12s %10s %10s %8s %18s\n", "", "round", "longest gap", "99th pct", "median", "copies",
                "copy after last key");
    auto row = [](const char *name, int i, const Round &r) {
        char after[32] = "-";
        if (r.lastCopyAfterMs >= 0)
            std::snprintf(after, sizeof after, "%.0f ms", r.lastCopyAfterMs);
        std::printf("%-16s %5d %9.1f ms %7.1f ms %7.1f ms %8d %18s\n", name, i + 1, r.longestMs, r.p99Ms, r.medianMs,
                    r.copies, after);
    };
    for (int i = 0; i < rounds; ++i)
        row("recovery off", i, off[i]);
    for (int i = 0; i < rounds; ++i)
        row("recovery on", i, on[i]);

    // A shared machine stalls the window now and then on its own: the rounds without the copy
    // show how much. The copy's own stalls come back in every round (a copy is written about
    // once a second), so the quietest round still holds them: the verdict is on that round.
    auto longest = [](const std::vector<Round> &v, bool quietest) {
        double m = quietest ? 1e9 : 0;
        for (const Round &r : v)
            m = quietest ? std::min(m, r.longestMs) : std::max(m, r.longestMs);
        return m;
    };
    double slowestCopy = 0;
    bool copied = true;
    for (const Round &r : on) {
        copied = copied && r.lastCopyAfterMs >= 0;
        slowestCopy = std::max(slowestCopy, r.lastCopyAfterMs);
    }
    const double quietOn = longest(on, true), quietOff = longest(off, true);
    std::printf("taking the pane's text on the window's thread: %.1f ms (median of 7)\n", snapshotMs);
    std::printf("longest gap, quietest round: recovery on %.1f ms, off %.1f ms (ratio %.2f)\n", quietOn, quietOff,
                quietOff > 0 ? quietOn / quietOff : 0.0);
    std::printf("longest gap, worst round:    recovery on %.1f ms, off %.1f ms (the machine's own stalls)\n",
                longest(on, false), longest(off, false));
    std::printf("copy on disk after the last key: %s%.0f ms at the most (target < 2000 ms)\n",
                copied ? "" : "NEVER in some round; ", slowestCopy);
    const bool ok = quietOn < kTargetMs && copied && slowestCopy < 2000;
    std::printf("verdict: longest gap with recovery, quietest of %d rounds, %.1f ms (target < %.0f ms): %s\n", rounds,
                quietOn, kTargetMs, ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
