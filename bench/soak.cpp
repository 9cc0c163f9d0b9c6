// Soak: the real player (null audio output) loops a region for a long time while the region
// is edited every second and the 20 ms monitor ticks, as a learner's session would.
// Prints resident memory at start and end and how many ticks overran the 20 ms period.
// Long by design, so `make bench` only notes it; `make soak` runs it (DURATION=seconds).
#include "BenchSupport.h"
#include "player/MpvPlayer.h"
#include "repeat/Repeat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unistd.h>

namespace {

// Resident set size in KiB, from /proc.
long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2)
        return -1;
    return parts.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// The machine's load over the last minute, to read the late ticks against.
QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    return f.readAll().split(' ').value(0, "?");
}

class View : public repeat::MonitorView {
public:
    QLabel status;
    QWidget marker;
    double barWidth() override { return 6000; }
    void setMarkerLeft(double twips) override { marker.move(int(twips / 15), 0); }
    void setMarkerWidth(double twips) override { marker.resize(std::max(0, int(twips / 15)), 10); }
    void setStatus(const QString &text) override { status.setText(text); }
    void applyEnablingRule() override {}
};

// Forwards to the real player and keeps the longest time each kind of call took, so a late
// tick can be told apart: waiting on the engine, or not being scheduled at all.
class TimedPlayer : public ForwardingPlayer {
public:
    explicit TimedPlayer(Player &p) : ForwardingPlayer(p) { clock_.start(); }
    enum Op { Position, SetPosition, Duration, State, Loop, Other, OpCount };
    static const char *name(int op)
    {
        static const char *const names[] = {"currentPosition", "setCurrentPosition", "duration",
                                            "playState", "setLoop", "other"};
        return names[op];
    }
    qint64 longestNs[OpCount] = {};

    bool setURL(const QString &u) override { return timed(Other, [&] { return mp.setURL(u); }); }
    bool play() override { return timed(Other, [&] { return mp.play(); }); }
    bool pause() override { return timed(Other, [&] { return mp.pause(); }); }
    bool stop() override { return timed(Other, [&] { return mp.stop(); }); }
    std::optional<double> currentPosition() override { return timed(Position, [&] { return mp.currentPosition(); }); }
    bool setCurrentPosition(double s) override { return timed(SetPosition, [&] { return mp.setCurrentPosition(s); }); }
    std::optional<double> duration() override { return timed(Duration, [&] { return mp.duration(); }); }
    std::optional<int> playState() override { return timed(State, [&] { return mp.playState(); }); }
    bool setPlayCount(int c) override { return timed(Other, [&] { return mp.setPlayCount(c); }); }
    bool setLoop(std::optional<double> a, std::optional<double> b) override
    {
        return timed(Loop, [&] { return mp.setLoop(a, b); });
    }
    bool setVolume(int v) override { return timed(Other, [&] { return mp.setVolume(v); }); }
    bool setMute(bool on) override { return timed(Other, [&] { return mp.setMute(on); }); }

private:
    template <class F> std::invoke_result_t<F> timed(Op op, F f)
    {
        const qint64 t0 = clock_.nsecsElapsed();
        auto r = f();
        longestNs[op] = std::max(longestNs[op], clock_.nsecsElapsed() - t0);
        return r;
    }
    QElapsedTimer clock_;
};

}  // namespace

int main(int argc, char **argv)
{
    double duration = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--soak") == 0)
            duration = 1800;
        else if (std::strncmp(argv[i], "--duration=", 11) == 0)
            duration = std::atof(argv[i] + 11);
    }
    if (duration <= 0) {
        std::printf("soak: skipped (long-running; run `make soak`, or give --soak or --duration=SECONDS)\n");
        return 0;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    const QByteArray loadStart = loadAverage();
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("lesson.wav"));
    if (!dir.isValid() || !writeSineWav(wav, 60.0, 44100, 1, 330.0)) {
        std::fprintf(stderr, "soak: cannot write the test audio\n");
        return 1;
    }

    MpvPlayer engine(QStringLiteral("null"));
    if (!engine.isValid()) {
        std::fprintf(stderr, "soak: libmpv did not start\n");
        return 1;
    }
    TimedPlayer mp(engine);
    mp.setPlayCount(9999);
    Form1State st;
    View view;
    repeat::EngineLoop loop;
    repeat::StatusMemo status;
    mp.setURL(QStringLiteral("file://") + wav);

    QElapsedTimer clock;
    clock.start();
    long ticks = 0, over20 = 0, over100 = 0, edits = 0;
    qint64 longestNs = 0, lastTickAt = -1, longestGapNs = 0;
    long rssStart = -1;
    quint32 rng = 12345;
    auto next = [&rng] { rng = rng * 1664525u + 1013904223u; return rng >> 8; };

    QTimer tickTimer;
    tickTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tickTimer, &QTimer::timeout, [&] {
        const qint64 t0 = clock.nsecsElapsed();
        if (lastTickAt >= 0)
            longestGapNs = std::max(longestGapNs, t0 - lastTickAt);
        lastTickAt = t0;
        repeat::Tick(st, mp, view, loop, status);
        const qint64 took = clock.nsecsElapsed() - t0;
        ++ticks;
        longestNs = std::max(longestNs, took);
        over20 += took > 20'000'000;
        over100 += took > 100'000'000;
    });

    // Every second a press on the region bar: alternately the start and the end, somewhere
    // along the media, so regions of every length and both orders come up.
    QTimer editTimer;
    QObject::connect(&editTimer, &QTimer::timeout, [&] {
        const float x = float(next() % 6000);
        repeat::SetSE(st, x, edits % 2 == 0 ? 1 : 2, view.barWidth());
        ++edits;
        if (rssStart < 0 && clock.elapsed() >= 5000)
            rssStart = rssKiB();   // after the player and the widgets have settled
    });

    QTimer::singleShot(int(duration * 1000), &app, &QApplication::quit);
    tickTimer.start(20);
    editTimer.start(1000);
    app.exec();

    const long rssEnd = rssKiB();
    const auto state = mp.playState();
    std::printf("soak: %.0f s, %ld ticks, %ld region edits, player state at end %d, load %s at start, %s at end\n",
                duration, ticks, edits, state.value_or(-1), loadStart.constData(), loadAverage().constData());
    std::printf("%-36s %12s\n", "figure", "value");
    std::printf("%-36s %12.1f\n", "resident memory at start, MiB", rssStart / 1024.0);
    std::printf("%-36s %12.1f\n", "resident memory at end, MiB", rssEnd / 1024.0);
    std::printf("%-36s %12.1f  (limit 5.0)\n", "growth, MiB", (rssEnd - rssStart) / 1024.0);
    std::printf("%-36s %12ld\n", "ticks over 20 ms", over20);
    std::printf("%-36s %12ld  (limit 0)\n", "ticks over 100 ms", over100);
    std::printf("%-36s %12.3f\n", "longest tick, ms", longestNs / 1e6);
    std::printf("%-36s %12.3f  (period 20)\n", "longest gap between ticks, ms", longestGapNs / 1e6);
    for (int op = 0; op < TimedPlayer::OpCount; ++op)
        std::printf("  longest %-26s %8.3f ms\n", TimedPlayer::name(op), mp.longestNs[op] / 1e6);
    const bool ok = rssStart > 0 && rssEnd - rssStart < 5 * 1024 && over100 == 0;
    std::printf("soak: %s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
