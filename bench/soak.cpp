// Soak: the real player (null audio output) loops a region for a long time while the region
// is edited every second and the 20 ms monitor ticks, as a learner's session would.
// Prints resident memory at start and end and how many ticks overran the 20 ms period.
// Long by design, so `make bench` only notes it; `make soak` runs it (DURATION=seconds).
#include "player/MpvPlayer.h"
#include "repeat/Repeat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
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

bool writeSineWav(const QString &path, double seconds)
{
    const int rate = 44100;
    const qint64 frames = std::llround(seconds * rate);
    QByteArray out;
    out.reserve(44 + frames * 2);
    auto u32 = [&out](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto u16 = [&out](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    out.append("RIFF", 4);
    u32(quint32(36 + frames * 2));
    out.append("WAVEfmt ", 8);
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.append("data", 4);
    u32(quint32(frames * 2));
    for (qint64 i = 0; i < frames; ++i)
        u16(quint16(qint16(std::lround(9000 * std::sin(2 * M_PI * 330.0 * double(i) / rate)))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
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
class TimedPlayer : public Player {
public:
    explicit TimedPlayer(Player &p) : p_(p) { clock_.start(); }
    enum Op { Position, SetPosition, Duration, State, Loop, Other, OpCount };
    static const char *name(int op)
    {
        static const char *const names[] = {"currentPosition", "setCurrentPosition", "duration",
                                            "playState", "setLoop", "other"};
        return names[op];
    }
    qint64 longestNs[OpCount] = {};

    bool setURL(const QString &u) override { return timed(Other, [&] { return p_.setURL(u); }); }
    std::optional<QString> URL() const override { return p_.URL(); }
    bool play() override { return timed(Other, [&] { return p_.play(); }); }
    bool pause() override { return timed(Other, [&] { return p_.pause(); }); }
    bool stop() override { return timed(Other, [&] { return p_.stop(); }); }
    std::optional<double> currentPosition() override { return timed(Position, [&] { return p_.currentPosition(); }); }
    bool setCurrentPosition(double s) override { return timed(SetPosition, [&] { return p_.setCurrentPosition(s); }); }
    std::optional<double> duration() override { return timed(Duration, [&] { return p_.duration(); }); }
    std::optional<int> playState() override { return timed(State, [&] { return p_.playState(); }); }
    bool setPlayCount(int c) override { return timed(Other, [&] { return p_.setPlayCount(c); }); }
    bool setLoop(std::optional<double> a, std::optional<double> b) override
    {
        return timed(Loop, [&] { return p_.setLoop(a, b); });
    }
    bool setVolume(int v) override { return timed(Other, [&] { return p_.setVolume(v); }); }
    std::optional<int> volume() override { return p_.volume(); }
    bool setMute(bool on) override { return timed(Other, [&] { return p_.setMute(on); }); }
    std::optional<bool> mute() override { return p_.mute(); }

private:
    template <class F> std::invoke_result_t<F> timed(Op op, F f)
    {
        const qint64 t0 = clock_.nsecsElapsed();
        auto r = f();
        longestNs[op] = std::max(longestNs[op], clock_.nsecsElapsed() - t0);
        return r;
    }
    Player &p_;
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
    if (!dir.isValid() || !writeSineWav(wav, 60.0)) {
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
