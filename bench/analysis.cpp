// The analysis of the open media: how well it finds the sentences of a spoken lesson at three
// noise levels, how long it takes on an hour-long mp3 beside FFmpeg's own decoding of the same
// file, how much it keeps, and how it disturbs the window's monitor tick while it runs.
// Targets: at 20 dB at least 95 % of the sentences found, onset and offset errors median
// <= 30 ms and 95th percentile <= 80 ms; time <= 1.2 x ffmpeg; <= 1 MB kept per hour; the
// longest gap between two ticks <= 5 ms above the gap without the analysis. Exit status 1 when
// one is missed.
//
//   analysis [--accuracy-only] [--seed=N] [--rounds=N]
#include "BenchSupport.h"
#include "analysis/Analyzer.h"
#include "app/Form1.h"
#include "media/Media.h"
#include "player/NoPlayer.h"
#include "support/SpokenLesson.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSentences = 48;
constexpr std::uint64_t kSeed = 7;
constexpr double kHourSeconds = 3600;

// A player that plays on and on: the window's monitor ticks every 20 ms all along.
class PlayingPlayer : public NoPlayer {
public:
    bool setURL(const QString &) override { return true; }
    std::optional<double> currentPosition() override { return 1.0; }
    std::optional<double> duration() override { return kHourSeconds; }
    std::optional<int> playState() override { return PlayStateValue::Playing; }
    bool setLoop(std::optional<double>, std::optional<double>) override { return true; }
};

// Runs the analysis of path to its end; the seconds it took.
double analyse(analysis::Analyzer &a, const QString &path, int deadlineMs = 600000)
{
    QEventLoop loop;
    bool readable = false;
    auto c = QObject::connect(&a, &analysis::Analyzer::finished, &loop, [&](bool ok) {
        readable = ok;
        loop.quit();
    });
    QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    a.start(path);
    loop.exec();
    const double s = t.nsecsElapsed() / 1e9;
    QObject::disconnect(c);
    if (!readable)
        qFatal("the analysis of %s did not end well", qPrintable(path));
    return s;
}

bool run(const QString &program, const QStringList &args, int timeoutMs, double *seconds = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (seconds)
        *seconds = t.nsecsElapsed() / 1e9;
    return true;
}

std::vector<spoken::Span> foundSpans(const analysis::Analyzer &a)
{
    std::vector<spoken::Span> out;
    for (const auto &s : a.sentences())
        out.push_back({s.onset * analysis::kFrameSeconds, s.offset * analysis::kFrameSeconds});
    return out;
}

// The table by noise level; true when the 20 dB row meets its targets.
bool accuracy(const QString &dir, std::uint64_t seed)
{
    QString why;
    const auto clips = spoken::speakLines(kSentences, &why);
    if (!clips)
        qFatal("%s", qPrintable(why));
    std::printf("%d sentences spoken by espeak-ng in %d voices, pauses of 250 to 900 ms (seed %llu), pink noise\n",
                kSentences, spoken::voiceCount(), (unsigned long long)seed);
    std::printf("%8s %8s %6s %12s %12s %12s %12s\n", "SNR", "found", "extra", "onset med", "onset p95",
                "offset med", "offset p95");
    bool ok = true;
    analysis::Analyzer a;
    for (const std::optional<double> snr : {std::optional<double>(), std::optional<double>(30.0),
                                            std::optional<double>(20.0), std::optional<double>(10.0)}) {
        const spoken::Lesson l = spoken::join(*clips, seed, snr);
        const QString wav = dir + QStringLiteral("/lesson.wav");
        if (!spoken::writeWav(wav, l.samples))
            qFatal("cannot write %s", qPrintable(wav));
        analyse(a, wav);
        const spoken::Score s = spoken::score(l.truth, foundSpans(a));

        char name[16];
        std::snprintf(name, sizeof name, snr ? "%.0f dB" : "clean", snr.value_or(0));
        std::printf("%8s %4d/%-3d %6d %9.1f ms %9.1f ms %9.1f ms %9.1f ms\n", name, s.found, s.sentences, s.extra,
                    s.median(s.onsetErrMs), s.p95(s.onsetErrMs), s.median(s.offsetErrMs), s.p95(s.offsetErrMs));
        if (snr && *snr == 20.0) {
            // The same lesson as most recordings come: an mp3 at 44.1 kHz in stereo.
            const QString mp3 = dir + QStringLiteral("/lesson.mp3");
            if (!run(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", wav, "-ac", "2",
                                                "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", mp3},
                     120000))
                qFatal("ffmpeg could not make the mp3");
            analyse(a, mp3);
            const spoken::Score m = spoken::score(l.truth, foundSpans(a));
            std::printf("%8s %4d/%-3d %6d %9.1f ms %9.1f ms %9.1f ms %9.1f ms\n", "(mp3)", m.found, m.sentences, m.extra,
                        m.median(m.onsetErrMs), m.p95(m.onsetErrMs), m.median(m.offsetErrMs), m.p95(m.offsetErrMs));
        }
        if (snr && *snr == 20.0)
            ok = s.found >= 0.95 * s.sentences && s.median(s.onsetErrMs) <= 30 && s.p95(s.onsetErrMs) <= 80
                 && s.median(s.offsetErrMs) <= 30 && s.p95(s.offsetErrMs) <= 80;
    }
    std::printf("verdict: at 20 dB >= 95 %% found, median <= 30 ms, 95th percentile <= 80 ms: %s\n",
                ok ? "ok" : "MISSED");
    return ok;
}

// An hour of the lesson (at 20 dB), looped, as a 128 kbit/s stereo mp3; made once and kept
// beside the benchmark.
QString hourLongMp3()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    const QString mp3 = dir + QStringLiteral("/hour.mp3");
    if (QFileInfo(mp3).size() > 0)
        return mp3;
    QDir().mkpath(dir);
    QString why;
    const auto clips = spoken::speakLines(kSentences, &why);
    if (!clips)
        qFatal("%s", qPrintable(why));
    const QString wav = dir + QStringLiteral("/lesson20.wav");
    if (!spoken::writeWav(wav, spoken::join(*clips, kSeed, 20.0).samples))
        qFatal("cannot write %s", qPrintable(wav));
    std::printf("making %s (once; a minute or two)\n", qPrintable(mp3));
    std::fflush(stdout);
    const QString part = mp3 + QStringLiteral(".part");
    if (!run(QStringLiteral("ffmpeg"),
             {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-stream_loop", "-1", "-i", wav, "-t",
              QString::number(kHourSeconds), "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k",
              "-compression_level", "7", "-f", "mp3", part},
             900000)
        || !QFile::rename(part, mp3))
        qFatal("could not make the hour-long mp3");
    QFile::remove(wav);
    return mp3;
}

using Gaps = bench::TickGaps;

// The window on a player that plays on: the gaps between its monitor's ticks while `work` runs
// the event loop.
template <class Work>
Gaps tickGaps(Work work)
{
    QTemporaryDir dir;
    PlayingPlayer mp;
    NoDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    w.show();
    QApplication::processEvents();
    Gaps g;
    g.watch(w.Timer1);
    work(w);
    return g;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    bool accuracyOnly = false;
    int rounds = 3;
    std::uint64_t seed = kSeed;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--accuracy-only"))
            accuracyOnly = true;
        else if (!std::strncmp(argv[i], "--seed=", 7))
            seed = std::strtoull(argv[i] + 7, nullptr, 10);
        else if (!std::strncmp(argv[i], "--rounds=", 9))
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }

    QTemporaryDir tmp;
    bool ok = accuracy(tmp.path(), seed);
    if (accuracyOnly)
        return ok ? 0 : 1;

    const QString mp3 = hourLongMp3();
    // FFmpeg at the niceness the analysis decodes at, so that a busy machine weighs both alike.
    const QStringList ffmpeg = {"-n", QString::number(analysis::Analyzer::kWorkerNice), "ffmpeg", "-hide_banner",
                                "-loglevel", "error", "-nostdin", "-i", mp3, "-f", "null", "-"};
    std::vector<double> mine, theirs;
    std::size_t kept = 0;
    double length = 0;
    for (int i = 0; i < rounds; ++i) {
        // Alternate, so that neither side always runs on a warmer or busier machine.
        double f = 0;
        auto ours = [&] {
            analysis::Analyzer a;
            mine.push_back(analyse(a, mp3));
            kept = a.bytesKept();
            length = a.lengthSeconds();
        };
        if (i % 2)
            ours();
        if (!run(QStringLiteral("nice"), ffmpeg, 900000, &f))
            return 2;
        theirs.push_back(f);
        if (i % 2 == 0)
            ours();
    }
    const double best = *std::min_element(mine.begin(), mine.end());
    const double bestFf = *std::min_element(theirs.begin(), theirs.end());
    const double ratio = best / bestFf;
    const double kbPerHour = kept / 1000.0 * kHourSeconds / std::max(1.0, length);

    // The monitor's ticks with the analysis of the hour running in the window, and without.
    std::vector<Gaps> with, without;
    double withSeconds = 0;
    for (int i = 0; i < rounds; ++i) {
        with.push_back(tickGaps([&](Form1 &w) {
            QEventLoop loop;
            QObject::connect(&w.analysis(), &analysis::Analyzer::finished, &loop, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            media::LoadAudio(w.ctx(), mp3);
            loop.exec();
            withSeconds = t.nsecsElapsed() / 1e9;
        }));
        without.push_back(tickGaps([&](Form1 &) { bench::runFor(withSeconds); }));
    }
    auto quietest = [](const std::vector<Gaps> &v) {
        double m = 1e9;
        for (const Gaps &g : v)
            m = std::min(m, g.longestMs);
        return m;
    };
    const double gapWith = quietest(with), gapWithout = quietest(without);

    std::printf("\nan hour-long mp3 (%.1f MB, 44.1 kHz stereo, 128 kbit/s), %d rounds each, best of each:\n",
                QFileInfo(mp3).size() / 1e6, rounds);
    std::printf("%-34s %10s\n", "", "seconds");
    std::printf("%-34s %10.2f\n", "ffmpeg -i FILE -f null -", bestFf);
    std::printf("%-34s %10.2f   ratio %.2f (target <= 1.2)\n", "analysis (decode, frames, sentences)", best, ratio);
    std::printf("kept for the hour: %zu bytes, %.0f KB per hour (target <= 1000 KB)\n", kept, kbPerHour);
    std::printf("longest gap between monitor ticks, quietest of %d rounds: %.1f ms with the analysis running, "
                "%.1f ms without (difference %.1f ms, target <= 5 ms)\n",
                rounds, gapWith, gapWithout, gapWith - gapWithout);
    for (int i = 0; i < rounds; ++i)
        std::printf("  round %d: with %.1f ms (%d ticks), without %.1f ms (%d ticks)\n", i + 1, with[size_t(i)].longestMs,
                    with[size_t(i)].ticks, without[size_t(i)].longestMs, without[size_t(i)].ticks);
    const bool fast = ratio <= 1.2, small = kbPerHour <= 1000, smooth = gapWith - gapWithout <= 5;
    ok = ok && fast && small && smooth;
    std::printf("verdict: time %s, memory %s, tick gap %s\n", fast ? "ok" : "MISSED", small ? "ok" : "MISSED",
                smooth ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
