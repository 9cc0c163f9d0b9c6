// CPU cost of looping a region: this program's player, 20 ms monitor tick and control panel,
// against mpv's command-line player playing the same file, on the same audio output. Two
// outputs are measured: mpv's null output, and a PulseAudio null sink served by a daemon of
// the bench's own (what a listener's desktop does, without a sound card).
//
//   cpu_loop [seconds]                 the table (20 s windows by default; CPU_LOOP_ROUNDS=n
//                                      rounds per output, 2 by default)
//   cpu_loop seconds ours-null|ours-pulse|timer
//                                      one measurement only, for running under a profiler
#include "core/Form1State.h"
#include "app/Menus.h"
#include "app/StatusLabel.h"
#include "player/MpvPlayer.h"
#include "player/PlayerPanel.h"
#include "repeat/Repeat.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int kWindowMs = 20000;
constexpr float kRegionStart = 10.0f;
constexpr float kRegionEnd = 14.0f;

// The main window's side of the monitor, on widgets that are never shown: the same calls
// Form1 makes per tick (marker geometry, the status label with its size, the save entries),
// without painting.
class WindowView : public repeat::MonitorView {
public:
    WindowView()
    {
        lblSE = new StatusLine(QStringLiteral("复读区间:"), &client);
        p1 = new QWidget(&client);
        p1->setGeometry(36, 0, 637, 11);
        pP = new QWidget(&client);
        pP->setGeometry(36, 0, 0, 11);
        pane = new QPlainTextEdit(&client);
        save = new QAction(&client);
        saveAs = new QAction(&client);
        client.winId();   // a platform window, so the dpi comes from its screen as a shown window's does
    }
    double barWidth() override { return p1->width() / k(); }
    void setMarkerLeft(double tw) override
    {
        if (std::isfinite(tw) && std::abs(tw) <= 1e7)
            pP->move(qRound(tw * k()), pP->y());
    }
    void setMarkerWidth(double tw) override
    {
        if (std::isfinite(tw) && tw >= 0 && tw <= 1e7)
            pP->resize(qRound(tw * k()), pP->height());
    }
    void setStatus(const QString &t) override
    {
        lblSE->showText(t);
    }
    void applyEnablingRule() override { ::applyEnablingRule(save, saveAs, false, *pane); }

private:
    double k() const { return client.logicalDpiX() / 96.0 / 15.0; }
    QWidget client;
    StatusLine *lblSE;
    QWidget *p1, *pP;
    QPlainTextEdit *pane;
    QAction *save, *saveAs;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double selfCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// utime + stime of another process, from /proc; negative when unreadable.
double procCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');   // the command name may hold blanks
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = s.mid(close + 2).split(' ');
    // After the name: state is field 3, utime 14 and stime 15 (1-based in proc(5)).
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        runFor(10);
    }
    return true;
}

bool runTool(const QString &prog, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(prog, args);
    return p.waitForStarted(10000) && p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

bool makeMp3(const QString &path)
{
    return runTool(QStringLiteral("ffmpeg"),
                   {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=330:duration=60:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame",
                    "-b:a", "128k", path}) &&
           QFile::exists(path);
}

// A PulseAudio daemon of our own with one null sink, reachable only through its socket.
class PulseDaemon {
public:
    ~PulseDaemon() { stop(); }
    bool start(const QString &dir)
    {
        server_ = QStringLiteral("unix:") + dir + QStringLiteral("/native");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("HOME"), dir);
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
        env_.insert(QStringLiteral("PULSE_SERVER"), server_);
        proc_.setProcessEnvironment(env_);
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.setStandardOutputFile(dir + QStringLiteral("/pulseaudio.log"));
        // No default script, no idle exit, no pid file shared with another daemon.
        proc_.start(QStringLiteral("pulseaudio"),
                    {"--daemonize=no", "--system=false", "--exit-idle-time=-1", "--use-pid-file=no",
                     "--disallow-exit=yes", "-n", "--load=module-null-sink sink_name=bench rate=44100 channels=2",
                     "--load=module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1"});
        if (!proc_.waitForStarted(10000))
            return false;
        return waitFor(
            [&] {
                return proc_.state() != QProcess::Running ||
                       runTool(QStringLiteral("pactl"), {"-s", server_, "info"}, env_);
            },
            10000) &&
               proc_.state() == QProcess::Running;
    }
    void stop()
    {
        if (proc_.state() == QProcess::NotRunning)
            return;
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    QString server() const { return server_; }
    QProcessEnvironment env() const { return env_; }
    double cpu() const { return proc_.state() == QProcess::Running ? procCpuSeconds(proc_.processId()) : -1; }

private:
    QProcess proc_;
    QString server_;
    QProcessEnvironment env_;
};

struct Result {
    double cpu = -1;
    double sinkCpu = -1;   // the PulseAudio daemon's share while this player played
    double tickUs = -1;    // CPU per tick inside the tick and the panel (wakeups not counted)
    QString note;
};

// The window's timer as the program runs it: the tick with the engine's loop, then the panel.
Result measureOurs(const QString &mp3, const QString &ao, const PulseDaemon *pulse)
{
    Result r;
    MpvPlayer mp(ao);
    if (!mp.isValid()) {
        r.note = QStringLiteral("libmpv did not start");
        return r;
    }
    Form1State st;
    repeat::EngineLoop loop;
    repeat::StatusMemo status;
    WindowView view;
    PlayerPanel panel(mp);
    mp.setPlayCount(9999);
    mp.setURL(QStringLiteral("file://") + mp3);
    if (!waitFor([&] { return mp.playState() == PlayStateValue::Playing; }, 10000)) {
        r.note = QStringLiteral("did not start playing");
        return r;
    }
    // The region as F2 and F3 would leave it.
    st.StartPos = kRegionStart;
    st.EndPos = kRegionEnd;

    int passes = 0;
    float lastP = 0;
    double inTick = 0;   // thread CPU spent in the timer's work itself, without the wakeups
    long ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double t0 = threadCpuSeconds();
        repeat::Tick(st, mp, view, loop, status);
        panel.refresh();
        inTick += threadCpuSeconds() - t0;
        ++ticks;
        const float p = static_cast<float>(mp.currentPosition().value_or(0));
        if (p < lastP - 1.0f)
            ++passes;
        lastP = p;
    });
    timer.start();
    runFor(500);   // settle into the loop before measuring

    const double s0 = pulse ? pulse->cpu() : -1;
    const double c0 = selfCpuSeconds();
    inTick = 0; ticks = 0;
    runFor(kWindowMs);
    r.cpu = selfCpuSeconds() - c0;
    r.tickUs = ticks > 0 ? inTick / ticks * 1e6 : -1;
    if (pulse && s0 >= 0)
        r.sinkCpu = pulse->cpu() - s0;
    timer.stop();
    const double last = mp.currentPosition().value_or(-1);
    r.note = QStringLiteral("passes through the region: %1, last position %2 s").arg(passes).arg(last, 0, 'f', 2);
    if (last < kRegionStart - 0.1 || last > kRegionEnd + 0.1)
        r.note += QStringLiteral(" (outside the region!)");
    return r;
}

Result measureMpv(const QString &mp3, const QString &ao, const PulseDaemon *pulse)
{
    Result r;
    QProcess p;
    if (pulse)
        p.setProcessEnvironment(pulse->env());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    // The same engine settings as the program's player.
    p.start(QStringLiteral("mpv"),
            {"--no-config", "--ao=" + ao, "--vid=no", "--vo=null", "--audio-display=no", "--no-terminal",
             "--load-scripts=no", "--ytdl=no", "--osc=no", "--input-default-bindings=no", "--keep-open=yes",
             "--hr-seek=yes", "--volume=50", "--loop-file=inf", "--audio-client-name=mpv", mp3});
    if (!p.waitForStarted(10000)) {
        r.note = QStringLiteral("mpv did not start (is the mpv package installed?)");
        return r;
    }
    runFor(1000);   // past start-up, as the program's window starts once it plays
    const qint64 pid = p.processId();
    const double s0 = pulse ? pulse->cpu() : -1;
    const double c0 = procCpuSeconds(pid);
    runFor(kWindowMs);
    const double c1 = procCpuSeconds(pid);
    if (pulse && s0 >= 0)
        r.sinkCpu = pulse->cpu() - s0;
    const bool alive = p.state() == QProcess::Running;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (c0 < 0 || c1 < 0 || !alive) {
        r.note = QStringLiteral("mpv ended early or /proc unreadable");
        return r;
    }
    r.cpu = c1 - c0;
    r.note = QStringLiteral("plays the file from its start");
    return r;
}

// The floor under any Qt program with the same timer: a 20 ms precise timer doing nothing.
Result measureTimer()
{
    Result r;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(20);
    int n = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++n; });
    timer.start();
    runFor(200);
    const double c0 = selfCpuSeconds();
    runFor(kWindowMs);
    r.cpu = selfCpuSeconds() - c0;
    r.note = QStringLiteral("%1 timeouts").arg(n);
    return r;
}

void printRow(const char *output, int round, const char *name, const Result &r)
{
    char sink[32] = "", tick[32] = "";
    if (r.sinkCpu >= 0)
        std::snprintf(sink, sizeof sink, "%.3f", r.sinkCpu);
    if (r.tickUs >= 0)
        std::snprintf(tick, sizeof tick, "%.1f", r.tickUs);
    if (r.cpu < 0)
        std::printf("%-6s %-5d %-36s %8s %8s %10s %8s   %s\n", output, round, name, "n/a", "n/a", "", "",
                    qPrintable(r.note));
    else
        std::printf("%-6s %-5d %-36s %8.3f %8.2f %10s %8s   %s\n", output, round, name, r.cpu,
                    1000.0 * r.cpu / (kWindowMs / 1000.0), sink, tick, qPrintable(r.note));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc > 1 && std::atoi(argv[1]) > 0)
        kWindowMs = std::atoi(argv[1]) * 1000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QTemporaryDir dir;
    const QString mp3 = dir.path() + QStringLiteral("/sixty.mp3");
    if (!dir.isValid() || !makeMp3(mp3)) {
        std::fprintf(stderr, "cpu_loop: could not make the 60 s mp3 with ffmpeg\n");
        return 1;
    }
    // Both players reach the bench's daemon and only it (libpulse reads PULSE_SERVER).
    PulseDaemon pulse;
    const bool pulseUp = pulse.start(dir.path());
    if (pulseUp)
        qputenv("PULSE_SERVER", pulse.server().toLocal8Bit());
    else
        std::fprintf(stderr, "cpu_loop: PulseAudio did not start; the pulse rows are left out\n");

    if (!only.isEmpty()) {
        Result r;
        if (only == QLatin1String("ours-null"))
            r = measureOurs(mp3, QStringLiteral("null"), nullptr);
        else if (only == QLatin1String("ours-pulse") && pulseUp)
            r = measureOurs(mp3, QStringLiteral("pulse"), &pulse);
        else if (only == QLatin1String("timer"))
            r = measureTimer();
        else
            r.note = QStringLiteral("unknown or unavailable: ") + only;
        printRow("-", 1, qPrintable(only), r);
        return r.cpu >= 0 ? 0 : 1;
    }

    std::printf("cpu_loop: CPU time over %d s windows, 60 s mp3, velmora loops %.1f-%.1f s\n", kWindowMs / 1000,
                kRegionStart, kRegionEnd);
    // ms/s: CPU milliseconds per second of playback; pulse CPU: the daemon's own seconds over the
    // window; tick us: CPU inside the tick and the panel per tick, the wakeup itself not counted.
    std::printf("%-6s %-5s %-36s %8s %8s %10s %8s\n", "ao", "round", "player", "CPU s", "ms/s", "pulse CPU",
                "tick us");

    // Rounds alternate the players, so that a burst of load from elsewhere does not decide alone.
    // More rounds (CPU_LOOP_ROUNDS) narrow the figures on a noisy machine.
    const int asked = qEnvironmentVariableIntValue("CPU_LOOP_ROUNDS");
    const int kRounds = asked > 0 ? std::min(asked, 50) : 2;
    struct Sums {
        double ours = 0, mpv = 0;
        double oursMin = 1e9, oursMax = 0, mpvMin = 1e9, mpvMax = 0;
        bool ok = true;
    };
    bool ok = true;
    // Each player meets a daemon fresh from start: one that has been through underruns with the
    // player before may have moved to a shorter latency and costs more for the next one.
    auto fresh = [&](PulseDaemon *pd) {
        if (!pd)
            return true;
        pd->stop();
        return pd->start(dir.path());
    };
    auto measureOutput = [&](const char *name, const QString &ao, PulseDaemon *pd) {
        Sums s;
        for (int round = 1; round <= kRounds; ++round) {
            const Result ours = fresh(pd) ? measureOurs(mp3, ao, pd) : Result{};
            printRow(name, round, "velmora (player, tick, panel)", ours);
            const Result mpv = fresh(pd) ? measureMpv(mp3, ao, pd) : Result{};
            printRow(name, round, "mpv command line, same options", mpv);
            s.ok = s.ok && ours.cpu >= 0 && mpv.cpu >= 0;
            s.ours += ours.cpu;
            s.mpv += mpv.cpu;
            s.oursMin = std::min(s.oursMin, ours.cpu);
            s.oursMax = std::max(s.oursMax, ours.cpu);
            s.mpvMin = std::min(s.mpvMin, mpv.cpu);
            s.mpvMax = std::max(s.mpvMax, mpv.cpu);
        }
        ok = ok && s.ok;
        return s;
    };
    const Sums null = measureOutput("null", QStringLiteral("null"), nullptr);
    Sums pa;
    if (pulseUp)
        pa = measureOutput("pulse", QStringLiteral("pulse"), &pulse);
    for (int round = 1; round <= kRounds; ++round)
        printRow("-", round, "bare Qt program, 20 ms timer", measureTimer());

    // True when the output's figures meet the target.
    auto summary = [](const char *name, const Sums &s) {
        if (!s.ok || s.mpv <= 0) {
            std::printf("ratio velmora / mpv, %-5s: n/a\n", name);
            return false;
        }
        const bool met = s.ours / s.mpv <= 1.30;
        std::printf("ratio velmora / mpv, %-5s: %.2f (target <= 1.30): %s; spread: velmora %.3f-%.3f s, mpv %.3f-%.3f s\n",
                    name, s.ours / s.mpv, met ? "ok" : "MISSED", s.oursMin, s.oursMax, s.mpvMin, s.mpvMax);
        return met;
    };
    bool met = summary("null", null);
    if (pulseUp)
        met = summary("pulse", pa) && met;
    pulse.stop();
    return ok && pulseUp && met ? 0 : 1;
}
