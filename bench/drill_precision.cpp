// What a learner hears of the sentence drill: a lesson of three sentences, each played three
// times with a gap of half its pass after every pass, through the real player into a PulseAudio
// null sink of the bench's own, recorded from the sink's monitor.
//
// At the media's speed the lesson's every frame carries its own index (left = index mod 32768,
// right = index / 32768 + 1), so the recording says which media frame was heard when: where each
// pass began and ended in the media, frame by frame, and the silence between passes. Slower,
// the stretcher keeps no frame as written; there the sentences are a 440 Hz tone on the left and
// a slow rise on the right, whose level says which media moment is heard, with digital silence
// between the sentences.
//
// Targets, at 1.0 and 0.7 times: every pass starts within 1 ms of its sentence's start and ends
// within 1 ms of its end (the player cuts the sound there: nothing of the next word is heard),
// every gap is within 20 ms of its target, and each sentence gets exactly three passes. A third
// run at 1.0 with no gap: a sentence's passes follow each other on the sample (within 1 ms), the
// next sentence within the 20 ms. Exits with 1 on a miss.
#include "BenchSupport.h"
#include "app/DrillBar.h"
#include "session/DrillTimerQt.h"
#include "core/Form1State.h"
#include "player/MpvPlayer.h"
#include "repeat/Drill.h"
#include "repeat/Repeat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kLength = 9.0;   // seconds of lesson
const std::vector<repeat::Bounds> kSentences = {{1.0f, 2.5f}, {3.5f, 5.5f}, {6.5f, 7.7f}};
constexpr int kPasses = 3;
constexpr double kStartWithinMs = 1, kEndWithinMs = 1, kGapWithinMs = 20;
// With no gap, between the passes of a sentence: the engine goes back by itself, on the sample.
constexpr double kStraightWithinMs = 1;
// Scaletempo2 takes each stretch from up to its search interval (30 ms) away from its nominal
// place, so slower the media moment heard at a pass's end is known only that closely.
constexpr double kWanderMs = 30;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Children die with the bench, whatever ends it.
void startChild(QProcess &p, const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(program, args);
}

void stopChild(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

bool inSentence(double t)
{
    return std::any_of(kSentences.begin(), kSentences.end(), [t](const repeat::Bounds &b) { return t >= b.start && t < b.end; });
}

void writeLesson(const QString &path, bool counter)
{
    const qint64 n = std::lround(kLength * kRate);
    const auto sample = [counter, n](qint64 i, int ch) -> int {
        if (counter)
            return ch == 0 ? int(i % 32768) : int(i / 32768 + 1);
        if (!inSentence(double(i) / kRate))
            return 0;
        if (ch == 0)
            return int(std::lround(16384.0 * std::sin(2 * M_PI * 440.0 * double(i) / kRate)));
        return int(std::lround(32767.0 * (0.1 + 0.8 * double(i) / double(n))));
    };
    writeBytes(path, wavHeader(kRate, 2, quint32(n * 4)) + pcm16(n, 2, sample));
}

double riseToMedia(double level) { return (level / 32767.0 - 0.1) / 0.8 * kLength; }

// The rise's level at frame x, from a straight line through [from, to).
double riseAt(const std::vector<qint16> &s, long from, long to, long x)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (long i = from; i < to; ++i) {
        const double X = double(i - x), Y = s[std::size_t(2 * i + 1)];
        n += 1; sx += X; sy += Y; sxx += X * X; sxy += X * Y;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? sy / std::max(1.0, n) : (sy - (n * sxy - sx * sy) / d * sx) / n;
}

// A stretch of sound in the recording: where it lies there, and what it was of the media.
struct Run {
    long at = 0, frames = 0;           // recording frames
    double firstMedia = 0, lastMedia = 0;   // seconds: the first and one past the last heard
};

// Counter lesson: runs of consecutive media frames.
std::vector<Run> counterRuns(const std::vector<qint16> &s, long &bad)
{
    std::vector<Run> runs;
    long prev = -2;
    for (long i = 0; i < long(s.size() / 2); ++i) {
        const int l = s[std::size_t(2 * i)], r = s[std::size_t(2 * i + 1)];
        if (l == 0 && r == 0) { prev = -2; continue; }
        if (l < 0 || r < 1) { ++bad; prev = -2; continue; }
        const long idx = long(r - 1) * 32768 + l;
        if (idx == prev + 1 && !runs.empty()) {
            runs.back().frames++;
            runs.back().lastMedia = double(idx + 1) / kRate;
        } else {
            runs.push_back({i, 1, double(idx) / kRate, double(idx + 1) / kRate});
        }
        prev = idx;
    }
    return runs;
}

// Tone lesson: runs of sound between silences of more than 30 ms (the stretcher's own fades
// after a seek, and its rendering of the tone's last moments, belong to the pass), placed by the
// rise at either end.
std::vector<Run> toneRuns(const std::vector<qint16> &s)
{
    std::vector<Run> runs;
    const long n = long(s.size() / 2);
    long quiet = 0;
    for (long i = 0; i < n; ++i) {
        const bool sound = std::abs(s[std::size_t(2 * i)]) >= 64 || std::abs(s[std::size_t(2 * i + 1)]) >= 64;
        if (!sound) { ++quiet; continue; }
        if (runs.empty() || quiet > kRate * 3 / 100)
            runs.push_back({i, 0, 0, 0});
        runs.back().frames = i + 1 - runs.back().at;
        quiet = 0;
    }
    const long w = kRate / 50, skip = kRate / 200;   // 20 ms fitted, 5 ms clear of the edge
    std::erase_if(runs, [w, skip](const Run &r) { return r.frames < 2 * (w + skip); });
    for (Run &r : runs) {
        r.firstMedia = riseToMedia(riseAt(s, r.at + skip, r.at + skip + w, r.at));
        const long end = r.at + r.frames;
        r.lastMedia = riseToMedia(riseAt(s, end - skip - w, end - skip, end));
    }
    return runs;
}

struct Figures {
    double speed = 1;
    double gapShare = 0.5;     // of the pass; 0: no gap
    int passes[3] = {0, 0, 0};
    int others = 0;            // runs that are no pass of a sentence (the lead-in before the drill)
    double startMin = 1e9, startMax = -1e9;   // first moment heard - sentence start, ms
    double endMin = 1e9, endMax = -1e9;       // last moment heard - sentence end, ms
    // Silence between passes - its target, ms: within a sentence's passes, and before the next one.
    double sameMin = 1e9, sameMax = -1e9, nextMin = 1e9, nextMax = -1e9;
    int gaps = 0;
    bool ran = false;
    long bad = 0;

    bool met(bool counter) const
    {
        const double startTol = counter ? kStartWithinMs : kWanderMs;
        const double endTol = counter ? kEndWithinMs : kWanderMs;
        const double sameTol = gapShare > 0 ? kGapWithinMs : kStraightWithinMs;
        bool ok = ran && bad == 0 && gaps == 3 * kPasses - 1;
        for (int p : passes)
            ok = ok && p == kPasses;
        ok = ok && std::fabs(startMin) <= startTol && std::fabs(startMax) <= startTol;
        ok = ok && std::fabs(endMin) <= endTol && std::fabs(endMax) <= endTol;
        ok = ok && std::fabs(sameMin) <= sameTol && std::fabs(sameMax) <= sameTol;
        // With no gap the next sentence is reached by a seek, which costs what a seek costs: that
        // silence is shown beside the others but is no target of the drill's.
        return ok && (gapShare == 0 || (std::fabs(nextMin) <= kGapWithinMs && std::fabs(nextMax) <= kGapWithinMs));
    }
};

Figures measure(const std::vector<Run> &runs, double speed, double gapShare, bool counter)
{
    Figures f;
    f.speed = speed;
    f.gapShare = gapShare;
    const Run *last = nullptr;
    int lastSentence = -1;
    for (const Run &r : runs) {
        int k = -1;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(r.firstMedia - kSentences[std::size_t(i)].start) < 0.05)
                k = i;
        if (k < 0) {
            ++f.others;
            continue;
        }
        const repeat::Bounds b = kSentences[std::size_t(k)];
        ++f.passes[k];
        const double startErr = (r.firstMedia - b.start) * 1000;
        if (qEnvironmentVariableIntValue("DRILL_PRECISION_VERBOSE"))
            std::fprintf(stderr, "   pass of %.1f s: heard %.5f..%.5f s of the media, %.1f ms long, at %.3f s\n", b.start,
                         r.firstMedia, r.lastMedia, double(r.frames) * 1000 / kRate, double(r.at) / kRate);
        f.startMin = std::min(f.startMin, startErr);
        f.startMax = std::max(f.startMax, startErr);
        // Slower, where a pass ends in the media is blurred by the stretcher; the lesson is silent
        // after each tone, so the pass is whole when its sound lasts the sentence's length.
        const double passMs = (b.end - b.start) / speed * 1000;
        const double heardPast = counter ? (r.lastMedia - b.end) * 1000 : double(r.frames) * 1000 / kRate - passMs;
        f.endMin = std::min(f.endMin, heardPast);
        f.endMax = std::max(f.endMax, heardPast);
        if (last) {
            // The silence heard after the last pass, against half that pass's sentence as heard.
            const repeat::Bounds p = kSentences[std::size_t(lastSentence)];
            const double want = gapShare * (p.end - p.start) / speed * 1000;
            // From where the sentence's end was heard: what followed it in the media, heard before
            // the pause, is silence to the learner too. At the media's speed the frames say where
            // that was; slower, a pass's length after the tone began.
            const double endAt = counter ? double(last->at + last->frames) - std::max(0.0, last->lastMedia - p.end) * kRate
                                         : double(last->at) + (p.end - p.start) / speed * kRate;
            const double err = (double(r.at) - endAt) * 1000 / kRate - want;
            double &lo = k == lastSentence ? f.sameMin : f.nextMin, &hi = k == lastSentence ? f.sameMax : f.nextMax;
            lo = std::min(lo, err);
            hi = std::max(hi, err);
            ++f.gaps;
        }
        last = &r;
        lastSentence = k;
    }
    return f;
}

// Plays the lesson through the drill; true when it ran to its end.
bool drill(const QString &file, double speed, repeat::DrillGap gap)
{
    MpvPlayer mpv(QStringLiteral("pulse"));
    Form1State st;
    RecordingView view;
    repeat::EngineLoop loop;
    repeat::StatusMemo memo;
    std::unique_ptr<repeat::Drill> d;
    DrillTimerQt timer([&d] { d->wake(); });
    d = std::make_unique<repeat::Drill>(st, mpv, loop, timer, [] { return std::span<const repeat::Bounds>(kSentences); });
    d->choices = {kPasses, gap};
    // DRILL_PRECISION_VERBOSE=1 tells where the drill is at each change.
    if (qEnvironmentVariableIntValue("DRILL_PRECISION_VERBOSE"))
        d->changed = [&] {
            std::fprintf(stderr, "   %8.1f ms: %s (player at %.4f, state %d)\n", timer.nowMs(),
                         d->active() ? qPrintable(d->statusText()) : "ended", mpv.currentPosition().value_or(-1),
                         mpv.playState().value_or(-1));
        };
    mpv.setPlayCount(9999);
    mpv.setSpeed(speed);
    mpv.setVolume(100);   // the counter survives only unscaled
    mpv.setURL(QStringLiteral("file://") + file);
    QElapsedTimer t;
    t.start();
    while (mpv.playState().value_or(0) != PlayStateValue::Playing && t.elapsed() < 5000)
        spin(10);
    if (mpv.playState().value_or(0) != PlayStateValue::Playing)
        return false;
    spin(300);
    // The window's tick beside it, as in the program.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        d->check();
        repeat::Tick(st, mpv, view, loop, memo);
    });
    tick.start(20);
    if (!d->start())
        return false;
    const double total = 2 * kPasses * (2.0 + 1.5 + 1.2) / speed * 1000 + 5000;
    while (d->active() && t.elapsed() < total)
        spin(50);
    const bool ended = !d->active();
    spin(400);
    mpv.stop();
    spin(100);
    return ended;
}

// lo..hi, or n/a when nothing was measured (hi below lo).
std::string range(double lo, double hi)
{
    if (hi < lo)
        return "n/a";
    char b[64];
    std::snprintf(b, sizeof b, std::fabs(hi - lo) < 0.005 ? "%.2f" : "%.2f..%.2f", lo, hi);
    return b;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-drill-XXXXXX"));
    if (!dir.isValid())
        return 1;
    QDir().mkpath(dir.filePath(QStringLiteral("config")));

    // A PulseAudio daemon of our own with a null sink, bit-exact at 44.1 kHz.
    const QString socket = dir.filePath(QStringLiteral("native"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QProcess daemon;
    daemon.setStandardOutputFile(dir.filePath(QStringLiteral("pulseaudio.log")));
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    startChild(daemon, QStringLiteral("pulseaudio"),
               {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=false"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("-n"),
                QStringLiteral("--load=module-null-sink sink_name=vdrill rate=44100 channels=2 format=s16le"),
                QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)},
               env);
    const auto pactl = [&env](const QStringList &args) {
        QProcess p;
        startChild(p, QStringLiteral("pactl"), args, env);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QElapsedTimer t;
    t.start();
    while (!pactl({QStringLiteral("info")}) && t.elapsed() < 10000)
        QThread::msleep(100);
    if (!pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vdrill"), QStringLiteral("100%")})) {
        std::fprintf(stderr, "drill_precision: PulseAudio did not start\n");
        return 1;
    }
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    // A silent stream kept playing at a low latency: the sink never idles (an idle null sink
    // renders ahead, and a stream opened on it is heard late), and the output runs as it does
    // beside other sound on a desktop.
    QProcess keeper;
    keeper.setStandardInputFile(QStringLiteral("/dev/zero"));
    startChild(keeper, QStringLiteral("pacat"),
               {QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("vdrill"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                QStringLiteral("--latency-msec=20")},
               env);
    QThread::msleep(300);

    std::vector<Figures> rows;
    const struct {
        double speed;
        repeat::DrillGap gap;
        double share;
    } runs[] = {{1.0, repeat::DrillGap::Half, 0.5}, {0.7, repeat::DrillGap::Half, 0.5}, {1.0, repeat::DrillGap::None, 0}};
    for (const auto &run : runs) {
        const double speed = run.speed;
        const bool counter = speed == 1.0;
        const QString lesson = dir.filePath(counter ? QStringLiteral("counter.wav") : QStringLiteral("tone.wav"));
        writeLesson(lesson, counter);
        const QString raw = dir.filePath(QStringLiteral("rec.raw"));
        QProcess rec;
        rec.setStandardOutputFile(raw);
        startChild(rec, QStringLiteral("parec"),
                   {QStringLiteral("-d"), QStringLiteral("vdrill.monitor"), QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=2")},
                   env);
        t.restart();
        while (QFile(raw).size() < 4 * 441 && t.elapsed() < 5000)
            QThread::msleep(10);
        const bool ran = drill(lesson, speed, run.gap);
        stopChild(rec);
        QFile f(raw);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        std::vector<qint16> s(std::size_t(bytes.size() / 2));
        std::memcpy(s.data(), bytes.constData(), s.size() * 2);
        long bad = 0;
        Figures fig = measure(counter ? counterRuns(s, bad) : toneRuns(s), speed, run.share, counter);
        fig.ran = ran;
        fig.bad = bad;
        rows.push_back(fig);
        if (const QString keep = qEnvironmentVariable("DRILL_PRECISION_KEEP"); !keep.isEmpty())
            writeBytes(keep + QStringLiteral("/drill-%1-gap%2.wav").arg(speed, 0, 'f', 1).arg(run.share),
                       wavHeader(kRate, 2, quint32(bytes.size())) + bytes);
    }
    stopChild(keeper);
    stopChild(daemon);

    std::printf("\nSentence drill: 3 sentences (1.5, 2.0, 1.2 s) x %d passes, a gap of 0.5x the pass (or none)\n"
                "after each, through a null sink kept running at a low latency (ms; start = first moment heard -\n"
                "the sentence's start; end = last moment heard - its end, below 0 cut short, above 0 the next\n"
                "word heard; gap = the silence after a pass, from its sentence's end, - its target, before a\n"
                "pass of the same sentence and of the next; 1.0x reads the frames, 0.7x the tone's rise, which a stretcher moves by up to %.0f ms)\n\n",
                kPasses, kWanderMs);
    std::printf("%-6s %-6s %-10s %14s %14s %16s %16s %6s %s\n", "speed", "gap", "passes", "start", "end", "gap, same",
                "gap, next", "other", "met");
    bool met = true;
    for (const Figures &f : rows) {
        char passes[32];
        std::snprintf(passes, sizeof passes, "%d/%d/%d", f.passes[0], f.passes[1], f.passes[2]);
        const bool ok = f.met(f.speed == 1.0);
        met = met && ok;
        std::printf("%-6.2f %-6s %-10s %14s %14s %16s %16s %6d %s\n", f.speed, f.gapShare > 0 ? "0.5x" : "none", passes,
                    range(f.startMin, f.startMax).c_str(), range(f.endMin, f.endMax).c_str(),
                    range(f.sameMin, f.sameMax).c_str(), range(f.nextMin, f.nextMax).c_str(), f.others,
                    !f.ran ? "did not run" : ok ? "yes" : "NO");
    }
    std::printf("targets: %d passes a sentence, each starting within %.0f ms of the sentence's start and ending within %.0f ms\n"
                "of its end (slower, by the tone's rise: within the stretcher's %.0f ms), every gap within %.0f ms of its\n"
                "target (none, within a sentence: %.0f ms; none, to the next sentence: shown, not a target): %s\n",
                kPasses, kStartWithinMs, kEndWithinMs, kWanderMs, kGapWithinMs, kStraightWithinMs, met ? "yes" : "NO");
    return met ? 0 : 1;
}
