// Lessons with a timed transcript: reading a 10,000-line LRC and 1 MB SRT, WebVTT and LRC files
// (UTF-8, and GB18030, whose encoding is judged first) beside FFmpeg's own reading of the same
// files, opening the sentence list on it, and how the list following playback disturbs the
// window's monitor tick. Targets: each file read in <= 20 ms; the longest gap between two ticks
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
#include <QStringEncoder>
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

// About 1 MB of subtitles in the shape real ones have: numbered SRT cues, WebVTT with a header,
// markup and character references, an LRC with word stamps; in UTF-8 or GB18030.
QByteArray megabyteOf(const char *kind, const char *encoding)
{
    constexpr int kBytes = 1024 * 1024;
    const QString k = QString::fromLatin1(kind);
    QString out = k == QLatin1String("vtt") ? QStringLiteral("WEBVTT\nKind: captions\n\n") : QString();
    auto stamp = [](int ms, QChar dot) {
        return QStringLiteral("%1:%2:%3%4%5").arg(ms / 3600000, 2, 10, QLatin1Char('0')).arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0')).arg(dot).arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    auto lrcStamp = [](int ms) {
        return QStringLiteral("%1:%2.%3").arg(ms / 60000, 2, 10, QLatin1Char('0')).arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 10 % 100, 2, 10, QLatin1Char('0'));
    };
    QStringEncoder enc(encoding);
    for (int i = 0; QByteArray(enc.encode(out)).size() < kBytes;) {
        QString chunk;
        for (int j = 0; j < 100; ++j, ++i) {
            const int ms = i * 2000;
            if (k == QLatin1String("srt"))
                chunk += QStringLiteral("%1\r\n%2 --> %3\r\n<i>Sentence %1</i> of the lesson, said slowly.\r\n第%1句，慢慢地说。\r\n\r\n")
                             .arg(i + 1).arg(stamp(ms, QLatin1Char(',')), stamp(ms + 1800, QLatin1Char(',')));
            else if (k == QLatin1String("vtt"))
                chunk += QStringLiteral("%1 --> %2 align:start\n<v Anna>Sentence <c.em>%3</c> &amp; the lesson&#39;s words.\n第%3句，慢慢地说。\n\n")
                             .arg(stamp(ms, QLatin1Char('.')), stamp(ms + 1800, QLatin1Char('.'))).arg(i + 1);
            else
                chunk += QStringLiteral("[%1]Sentence <%2>%3 of [%4]the lesson.|第%3句，慢慢地说。\n")
                             .arg(lrcStamp(ms), lrcStamp(ms + 500)).arg(i + 1).arg(lrcStamp(ms + 900));
        }
        out += chunk;
    }
    return QByteArray(enc.encode(out));
}

struct FileRead {
    QString label;
    double ms = 0, cpuMs = 0, ffmpegMs = -1;
    std::size_t lines = 0;
};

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

    // The megabyte files, each read whole as the window reads it, best of 20, beside FFmpeg's
    // reading of it into SubRip (best of 3).
    std::vector<FileRead> megabytes;
    for (const char *encoding : {"UTF-8", "GB18030"}) {
        for (const char *kind : {"srt", "vtt", "lrc"}) {
            const QString path = tmp.filePath(QStringLiteral("mb-%1.%2").arg(QString::fromLatin1(encoding), QString::fromLatin1(kind)));
            QFile f(path);
            const QByteArray bytes = megabyteOf(kind, encoding);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(path));
            f.close();
            FileRead r{QStringLiteral("%1 %2 (%3 KB)").arg(QString::fromLatin1(kind).toUpper(), QString::fromLatin1(encoding)).arg(bytes.size() / 1024)};
            r.ms = r.cpuMs = 1e9;
            for (int i = 0; i < 20; ++i) {
                QElapsedTimer t;
                t.start();
                const double cpu0 = cpuMs();
                const auto read = lesson::readTimedTranscript(path);
                r.cpuMs = std::min(r.cpuMs, cpuMs() - cpu0);
                r.ms = std::min(r.ms, t.nsecsElapsed() / 1e6);
                r.lines = read ? read->lines.size() : 0;
            }
            for (int i = 0; i < 3; ++i) {
                const double sec = timeProcess(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                                                          "-sub_charenc", QString::fromLatin1(encoding), "-i", path,
                                                                          "-f", "srt", tmp.filePath(QStringLiteral("out.srt"))});
                if (sec >= 0)
                    r.ffmpegMs = r.ffmpegMs < 0 ? sec * 1000 : std::min(r.ffmpegMs, sec * 1000);
            }
            megabytes.push_back(r);
        }
    }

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
    std::printf("\n1 MB timed transcripts, read whole (best of 20) beside ffmpeg -sub_charenc ENC -i FILE -f srt (whole process, best of 3):\n");
    std::printf("%-30s %8s %10s %10s %12s %8s\n", "", "lines", "read ms", "cpu ms", "ffmpeg ms", "ratio");
    bool megabytesFast = true;
    for (const FileRead &r : megabytes) {
        const QString ff = r.ffmpegMs < 0 ? QStringLiteral("n/a") : QString::number(r.ffmpegMs, 'f', 1);
        const QString ratio = r.ffmpegMs < 0 ? QStringLiteral("n/a") : QString::number(r.ms / r.ffmpegMs, 'f', 3);
        std::printf("%-30s %8zu %10.1f %10.1f %12s %8s\n", qPrintable(r.label), r.lines, r.ms, r.cpuMs, qPrintable(ff), qPrintable(ratio));
        megabytesFast = megabytesFast && r.ms <= 20 && r.lines > 0;
    }
    std::printf("(target: each <= 20 ms)\n\n");
    std::printf("sentence list with %d rows opened and painted in %.1f ms (best of %d)\n", kLines, openMs, rounds);
    std::printf("longest gap between monitor ticks, quietest of %d rounds of 5 s, playback at %gx: %.1f ms with the list "
                "open and following, %.1f ms without (difference %.1f ms, target <= 5 ms)\n",
                rounds, kPace, gapWith, gapWithout, gapWith - gapWithout);
    for (int i = 0; i < rounds; ++i)
        std::printf("  round %d: with %.1f ms (%d ticks, %d heard-line changes), without %.1f ms (%d ticks)\n", i + 1,
                    with[size_t(i)].gaps.longestMs, with[size_t(i)].gaps.ticks, with[size_t(i)].heardChanges / 2,
                    without[size_t(i)].gaps.longestMs, without[size_t(i)].gaps.ticks);
    const bool fast = bestOurs <= 20 && lines == std::size_t(kLines), smooth = gapWith - gapWithout <= 5;
    std::printf("verdict: read %s, 1 MB files %s, tick gap %s\n", fast ? "ok" : "MISSED", megabytesFast ? "ok" : "MISSED",
                smooth ? "ok" : "MISSED");
    return fast && megabytesFast && smooth ? 0 : 1;
}
