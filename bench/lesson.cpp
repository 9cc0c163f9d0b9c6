// Lessons with a timed transcript: reading a 10,000-line LRC beside FFmpeg's own reading of the
// same file, opening the sentence list on it, and how the list following playback disturbs the
// window's monitor tick. Targets: the LRC read in <= 20 ms; the longest gap between two ticks
// with the list open and following <= 5 ms above the gap without it. Exit status 1 when one is
// missed.
//
//   lesson [--rounds=N]
#include "BenchSupport.h"
#include "app/Form1.h"
#include "app/SentenceList.h"
#include "lesson/Companion.h"
#include "media/Media.h"
#include "player/NoPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kLines = 10000;
constexpr double kHourSeconds = 3600;
// Playback runs this many times faster than the clock, so that the heard line changes every
// few ticks: ten times as often as in a real lesson.
constexpr double kPace = 10;

// A bilingual LRC as textbook packs ship them, one line every 0.36 s over an hour.
QByteArray lrcText()
{
    QByteArray out = "[ti:Unit 1]\n[ar:Velmora]\n[offset:+0]\n";
    for (int i = 0; i < kLines; ++i) {
        const int cs = int(i * kHourSeconds * 100 / kLines);
        out += QStringLiteral("[%1:%2.%3]Sentence number %4 of the lesson, said slowly and clearly.|第%4句，慢慢地清楚地说。\n")
                   .arg(cs / 6000, 2, 10, QLatin1Char('0'))
                   .arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
                   .arg(cs % 100, 2, 10, QLatin1Char('0'))
                   .arg(i + 1)
                   .toUtf8();
    }
    return out;
}

// A player that plays on through the hour, kPace times as fast as the clock.
class PlayingPlayer : public NoPlayer {
public:
    PlayingPlayer() { clock_.start(); }
    bool setURL(const QString &) override { return true; }
    std::optional<double> currentPosition() override
    {
        return std::fmod(clock_.nsecsElapsed() / 1e9 * kPace, kHourSeconds);
    }
    bool setCurrentPosition(double) override { return true; }
    std::optional<double> duration() override { return kHourSeconds; }
    std::optional<int> playState() override { return PlayStateValue::Playing; }
    bool setLoop(std::optional<double>, std::optional<double>) override { return true; }

private:
    QElapsedTimer clock_;
};

// This thread's processor time, ms: what the reading costs whatever else the machine runs.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall-clock seconds of a process run to its end; -1 when it fails.
double timeProcess(const QString &program, const QStringList &args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

struct Round {
    bench::TickGaps gaps;
    int heardChanges = 0;
};

// The window with the lesson open, its list open and following or not, ticking for `seconds`.
Round tickGaps(const QString &media, bool withList, double seconds, double *openMs = nullptr)
{
    QTemporaryDir dir;
    PlayingPlayer mp;
    NoDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    w.show();
    media::LoadAudio(w.ctx(), media);
    QApplication::processEvents();
    Round r;
    if (withList) {
        QElapsedTimer t;
        t.start();
        w.showSentenceList();
        // Opened once its rows are painted.
        w.sentenceList()->view()->viewport()->repaint();
        if (openMs)
            *openMs = t.nsecsElapsed() / 1e6;
        QObject::connect(&w.sentenceList()->model(), &QAbstractItemModel::dataChanged, [&r] { ++r.heardChanges; });
    }
    r.gaps.watch(w.Timer1);
    bench::runFor(seconds);
    if (withList && w.sentences().size() != std::size_t(kLines))
        qFatal("the window has %zu sentences, not %d", w.sentences().size(), kLines);
    return r;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int rounds = 3;
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "--rounds=", 9))
            rounds = std::max(1, std::atoi(argv[i] + 9));

    QTemporaryDir tmp;
    const QString lrc = tmp.filePath(QStringLiteral("unit1.lrc"));
    const QString media = tmp.filePath(QStringLiteral("unit1.mp3"));   // never read: the player stands in
    {
        QFile f(lrc);
        const QByteArray bytes = lrcText();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(lrc));
    }

    // Reading: our reader from the file to its lines, best of many; FFmpeg's command line
    // turning the same file into SubRip, best of a few (a whole process: its start is counted).
    std::vector<double> ours, oursCpu;
    std::size_t lines = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        const auto read = lesson::readTimedTranscript(lrc);
        oursCpu.push_back(cpuMs() - cpu0);
        ours.push_back(t.nsecsElapsed() / 1e6);
        lines = read ? read->lines.size() : 0;
    }
    std::vector<double> ff;
    for (int i = 0; i < 5; ++i) {
        const double s = timeProcess(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                                                                lrc, "-f", "srt", tmp.filePath(QStringLiteral("out.srt"))});
        if (s >= 0)
            ff.push_back(s * 1000);
    }
    const double bestOurs = *std::min_element(ours.begin(), ours.end());

    std::vector<Round> with, without;
    double openMs = 0;
    for (int i = 0; i < rounds; ++i) {
        double opened = 0;
        with.push_back(tickGaps(media, true, 5, &opened));
        openMs = i == 0 ? opened : std::min(openMs, opened);
        without.push_back(tickGaps(media, false, 5));
    }
    auto quietest = [](const std::vector<Round> &v) {
        double m = 1e9;
        for (const Round &g : v)
            m = std::min(m, g.gaps.longestMs);
        return m;
    };
    const double gapWith = quietest(with), gapWithout = quietest(without);

    std::printf("\na %d-line bilingual LRC (%lld KB, UTF-8), %zu lines read:\n", kLines, QFile(lrc).size() / 1024, lines);
    std::printf("%-44s %10s\n", "", "ms");
    if (!ff.empty())
        std::printf("%-44s %10.1f\n", "ffmpeg -i FILE.lrc -f srt (whole process)", *std::min_element(ff.begin(), ff.end()));
    else
        std::printf("%-44s %10s\n", "ffmpeg -i FILE.lrc -f srt (whole process)", "n/a");
    std::printf("%-44s %10.1f   (target <= 20 ms)%s\n", "read, best of 20", bestOurs,
                ff.empty() ? "" : qPrintable(QStringLiteral("   ratio %1").arg(bestOurs / *std::min_element(ff.begin(), ff.end()), 0, 'f', 3)));
    std::printf("%-44s %10.1f\n", "read, processor time, best of 20", *std::min_element(oursCpu.begin(), oursCpu.end()));
    std::printf("sentence list with %d rows opened and painted in %.1f ms (best of %d)\n", kLines, openMs, rounds);
    std::printf("longest gap between monitor ticks, quietest of %d rounds of 5 s, playback at %gx: %.1f ms with the list "
                "open and following, %.1f ms without (difference %.1f ms, target <= 5 ms)\n",
                rounds, kPace, gapWith, gapWithout, gapWith - gapWithout);
    for (int i = 0; i < rounds; ++i)
        std::printf("  round %d: with %.1f ms (%d ticks, %d heard-line changes), without %.1f ms (%d ticks)\n", i + 1,
                    with[size_t(i)].gaps.longestMs, with[size_t(i)].gaps.ticks, with[size_t(i)].heardChanges / 2,
                    without[size_t(i)].gaps.longestMs, without[size_t(i)].gaps.ticks);
    const bool fast = bestOurs <= 20 && lines == std::size_t(kLines), smooth = gapWith - gapWithout <= 5;
    std::printf("verdict: read %s, tick gap %s\n", fast ? "ok" : "MISSED", smooth ? "ok" : "MISSED");
    return fast && smooth ? 0 : 1;
}
