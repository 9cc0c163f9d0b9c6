// CPU cost of looping a region: this program's player and 20 ms monitor tick, against mpv's
// command-line player doing the same playback, both on the null audio output.
#include "app/Form1State.h"
#include "player/MpvPlayer.h"
#include "repeat/Repeat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int kWindowMs = 20000;
constexpr float kRegionStart = 10.0f;
constexpr float kRegionEnd = 14.0f;

// The monitor's drawing surface, without a window.
class NullView : public repeat::MonitorView {
public:
    double barWidth() override { return 9555; }
    void setMarkerLeft(double) override {}
    void setMarkerWidth(double) override {}
    void setStatus(const QString &) override {}
    void applyEnablingRule() override {}
};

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

bool makeMp3(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "sine=frequency=330:duration=60:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame", "-b:a",
             "128k", path});
    return p.waitForStarted(10000) && p.waitForFinished(120000) && p.exitCode() == 0 && QFile::exists(path);
}

struct Result {
    double cpu = -1;
    QString note;
};

Result measureOurs(const QString &mp3)
{
    Result r;
    MpvPlayer mp(QStringLiteral("null"));
    if (!mp.isValid()) {
        r.note = QStringLiteral("libmpv did not start");
        return r;
    }
    Form1State st;
    NullView view;
    mp.setPlayCount(9999);
    mp.setURL(QStringLiteral("file://") + mp3);
    if (!waitFor([&] { return mp.playState() == PlayStateValue::Playing; }, 10000)) {
        r.note = QStringLiteral("did not start playing");
        return r;
    }
    // The region as F2 and F3 would leave it; the tick does the looping.
    st.StartPos = kRegionStart;
    st.EndPos = kRegionEnd;

    int passes = 0;
    float lastP = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        repeat::Tick(st, mp, view);
        const float p = static_cast<float>(mp.currentPosition().value_or(0));
        if (p < lastP - 1.0f)
            ++passes;
        lastP = p;
    });
    timer.start();
    runFor(500);   // settle into the loop before measuring

    const double c0 = selfCpuSeconds();
    runFor(kWindowMs);
    r.cpu = selfCpuSeconds() - c0;
    timer.stop();
    r.note = QStringLiteral("returns to the region start seen: %1, last position %2 s")
                 .arg(passes)
                 .arg(mp.currentPosition().value_or(-1), 0, 'f', 2);
    return r;
}

Result measureMpv(const QString &mp3)
{
    Result r;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    // The same engine settings as the program's player.
    p.start(QStringLiteral("mpv"),
            {"--no-config", "--ao=null", "--vid=no", "--vo=null", "--audio-display=no", "--no-terminal",
             "--load-scripts=no", "--ytdl=no", "--osc=no", "--input-default-bindings=no", "--keep-open=yes",
             "--hr-seek=yes", "--volume=50", "--loop-file=inf", mp3});
    if (!p.waitForStarted(10000)) {
        r.note = QStringLiteral("mpv did not start (is the mpv package installed?)");
        return r;
    }
    runFor(1000);   // past start-up, as the program's window starts once it plays
    const qint64 pid = p.processId();
    const double c0 = procCpuSeconds(pid);
    runFor(kWindowMs);
    const double c1 = procCpuSeconds(pid);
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

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An optional first argument shortens the window (seconds), for quick runs.
    if (argc > 1 && std::atoi(argv[1]) > 0)
        kWindowMs = std::atoi(argv[1]) * 1000;
    std::setlocale(LC_NUMERIC, "C");

    QTemporaryDir dir;
    const QString mp3 = dir.path() + QStringLiteral("/sixty.mp3");
    if (!dir.isValid() || !makeMp3(mp3)) {
        std::fprintf(stderr, "cpu_loop: could not make the 60 s mp3 with ffmpeg\n");
        return 1;
    }

    // Two rounds, alternating, so that a burst of load from elsewhere does not decide alone.
    constexpr int kRounds = 2;
    double oursSum = 0, mpvSum = 0;
    bool ok = true;
    std::printf("cpu_loop: CPU time over %d s windows, 60 s mp3, ao=null, region %.1f-%.1f s\n",
                kWindowMs / 1000, kRegionStart, kRegionEnd);
    std::printf("%-5s %-42s %10s %12s\n", "round", "player", "CPU s", "% of a core");
    auto row = [](int round, const char *name, const Result &r) {
        if (r.cpu < 0)
            std::printf("%-5d %-42s %10s %12s   %s\n", round, name, "n/a", "n/a", qPrintable(r.note));
        else
            std::printf("%-5d %-42s %10.3f %12.2f   %s\n", round, name, r.cpu,
                        100.0 * r.cpu / (kWindowMs / 1000.0), qPrintable(r.note));
        std::fflush(stdout);
    };
    for (int round = 1; round <= kRounds; ++round) {
        const Result ours = measureOurs(mp3);
        row(round, "velmora (MpvPlayer + 20 ms repeat::Tick)", ours);
        const Result mpv = measureMpv(mp3);
        row(round, "mpv command line (same options)", mpv);
        ok = ok && ours.cpu >= 0 && mpv.cpu >= 0;
        oursSum += ours.cpu;
        mpvSum += mpv.cpu;
    }
    if (ok && mpvSum > 0)
        std::printf("ratio velmora / mpv over all rounds: %.2f (target <= 1.30)\n", oursSum / mpvSum);
    else
        std::printf("ratio velmora / mpv: n/a\n");
    return ok ? 0 : 1;
}
