// What a listener hears when the program loops a region or seeks.
//
// The bench writes WAVs whose every frame carries its own index (left = index mod 32768,
// right = index / 32768 + 1, so a frame of the media is never (0,0)), runs its own sound server
// with a null sink (a PulseAudio daemon; for the busy machine PipeWire too), records the sink's
// monitor with parec and decodes from the recording which media frame was heard when. Subjects, each in the same run and on the same files:
//   - Velmora: MpvPlayer with the monitor tick that hands the region to the engine's own loop;
//   - polling: MpvPlayer with the polling-only monitor tick (the seek made when a tick finds the
//     position past the end);
//   - mpv: mpv's command-line player with --ab-loop-a/--ab-loop-b (and IPC seeks for the single
//     seek anchor).
// Both output latencies are measured: a low-latency one (a silent 20 ms stream kept playing on
// the sink) and the sink's default.
//
// Slower and faster playback stretches the sound, so no frame survives as written; there the
// media is a 440 Hz tone on the left and a slow rise on the right, whose level says which media
// moment is heard. From the recording: each pass's length (from one jump of the rise down to the
// start point to the next), where it started and ended in the media, the silence at the seam,
// and the tone's pitch. The same region through mpv's command-line player at the same speed, with
// its default filter (scaletempo2) and with Rubber Band, is the comparison.
//
// Pausing and going on (F4 twice) is measured on the counter too: the sound must go on from the
// frame after the last one heard, while the player keeps its output stream open; after a hold
// long enough for it to close the stream, what is heard again is reported, and how soon the sound
// is back.
//
// Loops on a busy machine (two processes that never sleep beside the player): the stalls heard
// over 40 passes and more of Velmora (the whole window, analysis and all) and of mpv's command
// line, with its output kept streaming as Velmora's is and as it comes, taking turns; then each
// held up on purpose (SIGSTOP), Velmora in a process of its own; each stall's length, and the
// engine settings that bear on it, Velmora's beside mpv's defaults. These run on two servers of
// the bench's own, side by side: a PulseAudio daemon, and PipeWire with WirePlumber and its
// PulseAudio service (Debian 12's desktop), each with a null sink; Velmora uses its own list of
// outputs on both (pipewire first), mpv the output it picks on each.
//
// Exits with 1 when a figure of Velmora misses its target. --only=speed or --only=normal runs
// one half; --only=pause the pauses alone, --only=stalls the busy machine alone.
#include "BenchSupport.h"
#include "app/Form1.h"
#include "media/Media.h"
#include "core/Form1State.h"
#include "player/MpvPlayer.h"
#include "player/Player.h"
#include "repeat/Repeat.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <mpv/client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 44100;
constexpr const char *kSink = "vbench";

// ---------------------------------------------------------------------------------------------
// Children and cleanup. Every child dies with the bench (PR_SET_PDEATHSIG), and every exit path
// (return, exception, signal, watchdog) stops them and removes the temporary folder.

std::vector<pid_t> g_children;
std::string g_tmp;

void stopChild(pid_t pid)
{
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) goto done;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
done:
    std::erase(g_children, pid);
}

void cleanupAll()
{
    while (!g_children.empty()) stopChild(g_children.back());
    if (!g_tmp.empty()) {
        std::error_code ec;
        fs::remove_all(g_tmp, ec);
        g_tmp.clear();
    }
}

extern "C" void onSignal(int sig)
{
    // Best effort: the children would die with us anyway; the folder would not.
    for (pid_t p : g_children) ::kill(p, SIGKILL);
    if (!g_tmp.empty()) {
        std::error_code ec;
        fs::remove_all(g_tmp, ec);
    }
    ::_exit(128 + sig);
}

// Starts argv with the environment changed as `env` says, stdin and stdout redirected to files ("" keeps them).
pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
            const std::string &in, const std::string &out)
{
    std::vector<char *> av;
    for (auto &a : argv) av.push_back(const_cast<char *>(a.c_str()));
    av.push_back(nullptr);
    // NAME=value sets a variable, a bare NAME takes it away.
    const auto key = [](const std::string &x) { return x.substr(0, x.find('=')); };
    std::vector<std::string> envStore;
    for (char **e = environ; *e; ++e) {
        std::string s = *e;
        bool overridden = false;
        for (auto &x : env)
            if (key(s) == key(x)) overridden = true;
        if (!overridden) envStore.push_back(s);
    }
    for (auto &x : env)
        if (x.find('=') != std::string::npos) envStore.push_back(x);
    std::vector<char *> ev;
    for (auto &e : envStore) ev.push_back(const_cast<char *>(e.c_str()));
    ev.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);  // a ^C in the terminal reaches the bench, which stops us in order
        if (!in.empty()) {
            int fd = ::open(in.c_str(), O_RDONLY);
            if (fd >= 0) { ::dup2(fd, 0); ::close(fd); }
        }
        if (!out.empty()) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) { ::dup2(fd, 1); ::dup2(fd, 2); ::close(fd); }
        }
        ::execvpe(av[0], av.data(), ev.data());
        ::_exit(127);
    }
    g_children.push_back(pid);
    return pid;
}

bool alive(pid_t pid) { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

bool waitFor(const std::function<bool()> &cond, int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

// Runs the Qt event loop for ms milliseconds.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool unixConnectable(const std::string &path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

std::string readAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// ---------------------------------------------------------------------------------------------
// The counter-coded media.

void writeCounterWav(const std::string &path, double seconds)
{
    const qint64 n = std::lround(seconds * kRate);
    const auto counter = [](qint64 i, int ch) { return ch == 0 ? i % 32768 : i / 32768 + 1; };
    writeBytes(QString::fromStdString(path), wavHeader(kRate, 2, quint32(n * 4)) + pcm16(n, 2, counter));
}

// ---------------------------------------------------------------------------------------------
// The sound servers: a PulseAudio daemon, or PipeWire with its session manager and its PulseAudio
// service (what a Debian 12 desktop runs), each with a null sink of our own; the silent
// low-latency keeper; the recorder, which reaches either through the PulseAudio protocol.

void writeText(const std::string &path, const std::string &text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a short command to its end; true when it exits with 0.
bool runToEnd(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &log)
{
    const pid_t p = spawn(argv, env, "", log);
    int status = 0;
    ::waitpid(p, &status, 0);
    std::erase(g_children, p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct SoundServer {
    enum Kind { PulseAudio, PipeWire };
    Kind kind = PulseAudio;
    std::string dir, socket, server;
    std::vector<pid_t> daemons;

    const char *name() const { return kind == PulseAudio ? "PulseAudio" : "PipeWire"; }
    // mpv's output for this server: what its command line picks by itself on it.
    const char *mpvOutput() const { return kind == PulseAudio ? "pulse" : "pipewire"; }
    std::string runtimeDir() const { return kind == PulseAudio ? dir : dir + "/run"; }

    std::vector<std::string> env() const
    {
        // No session bus: PipeWire's session manager would otherwise reach the desktop's, and
        // without one it must not try (see the configuration below).
        return {"PULSE_SERVER=" + server, "HOME=" + dir, "XDG_RUNTIME_DIR=" + runtimeDir(),
                "PIPEWIRE_RUNTIME_DIR=" + runtimeDir(), "XDG_CONFIG_HOME=" + dir + "/config",
                "XDG_STATE_HOME=" + dir + "/state", "DBUS_SESSION_BUS_ADDRESS"};
    }

    bool start()
    {
        fs::create_directories(runtimeDir());
        fs::create_directories(dir + "/config");
        fs::permissions(runtimeDir(), fs::perms::owner_all, fs::perm_options::replace);
        const bool up = kind == PulseAudio ? startPulseAudio() : startPipeWire();
        if (!up) {
            std::fprintf(stderr, "loop_precision: the %s server did not start:\n", name());
            for (const char *log : {"/pulseaudio.log", "/pipewire.log", "/wireplumber.log", "/pipewire-pulse.log"})
                if (fs::exists(dir + log)) std::fprintf(stderr, "%s:\n%s\n", log + 1, readAll(dir + log).c_str());
            stop();
            return false;
        }
        // Samples must pass bit-exact: sink at 100 %, 44.1 kHz (set when it is made).
        return runToEnd({"pactl", "set-sink-volume", kSink, "100%"}, env(), dir + "/pactl.log");
    }

    void stop()
    {
        // The last started first: the PulseAudio service and the session manager before PipeWire.
        while (!daemons.empty()) {
            stopChild(daemons.back());
            daemons.pop_back();
        }
    }

private:
    bool started(pid_t pid, const std::string &sock)
    {
        if (pid > 0) daemons.push_back(pid);
        return waitFor([&] { return unixConnectable(sock) || !alive(pid); }, 10000) && alive(pid);
    }

    bool startPulseAudio()
    {
        socket = dir + "/native";
        server = "unix:" + socket;
        // Our own daemon, whoever runs the bench (as root it warns and runs all the same):
        // no default script, no idle exit, no pid file shared with another daemon.
        const pid_t daemon = spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                                    "--use-pid-file=no", "--disallow-exit=yes", "-n",
                                    std::string("--load=module-null-sink sink_name=") + kSink +
                                        " rate=44100 channels=2 format=s16le",
                                    "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1"},
                                   env(), "", dir + "/pulseaudio.log");
        return started(daemon, socket);
    }

    bool startPipeWire()
    {
        socket = runtimeDir() + "/pulse/native";
        server = "unix:" + socket;
        // The graph runs at the media's rate, so nothing is resampled; the null sink is the
        // default one and is never suspended while it is recorded.
        writeText(dir + "/config/pipewire/pipewire.conf.d/vbench.conf",
                  "context.properties = {\n"
                  "    default.clock.rate = 44100\n"
                  "    default.clock.allowed-rates = [ 44100 ]\n"
                  "}\n"
                  "context.objects = [\n"
                  "    { factory = adapter\n"
                  "        args = {\n"
                  "            factory.name     = support.null-audio-sink\n"
                  "            node.name        = " + std::string(kSink) + "\n"
                  "            media.class      = Audio/Sink\n"
                  "            object.linger    = true\n"
                  "            audio.position   = [ FL FR ]\n"
                  "            audio.rate       = 44100\n"
                  "            priority.session = 2000\n"
                  "            priority.driver  = 2000\n"
                  "        }\n"
                  "    }\n"
                  "]\n");
        // The session manager without what needs a session bus or hardware: no devices to
        // watch, no Bluetooth (which asks logind), no Flatpak portal. Read before its own
        // "enable all" scripts (90-), so they find these off.
        writeText(dir + "/config/wireplumber/main.lua.d/60-vbench.lua",
                  "alsa_monitor.enabled = false\n"
                  "v4l2_monitor.enabled = false\n"
                  "libcamera_monitor.enabled = false\n"
                  "default_access.properties[\"enable-flatpak-portal\"] = false\n");
        writeText(dir + "/config/wireplumber/bluetooth.lua.d/60-vbench.lua", "bluez_monitor.enabled = false\n");
        if (!started(spawn({"pipewire"}, env(), "", dir + "/pipewire.log"), runtimeDir() + "/pipewire-0"))
            return false;
        const pid_t manager = spawn({"wireplumber"}, env(), "", dir + "/wireplumber.log");
        daemons.push_back(manager);
        if (!started(spawn({"pipewire-pulse"}, env(), "", dir + "/pipewire-pulse.log"), socket)) return false;
        // Streams are linked only once the session manager has taken the sink as the default.
        const std::string out = dir + "/default-sink.txt";
        return waitFor([&] {
            return alive(manager) && runToEnd({"pactl", "get-default-sink"}, env(), out) &&
                   readAll(out).rfind(kSink, 0) == 0;
        }, 10000);
    }
};

struct Recorder {
    const SoundServer &pa;
    std::string file;
    pid_t pid = -1;
    bool start(const std::string &path)
    {
        file = path;
        pid = spawn({"parec", "-d", std::string(kSink) + ".monitor", "--raw", "--format=s16le",
                     "--rate=44100", "--channels=2"},
                    pa.env(), "", file);
        return waitFor([&] {
            std::error_code ec;
            return fs::exists(file) && fs::file_size(file, ec) > 4 * 441;
        }, 5000);
    }
    std::vector<int16_t> stop()
    {
        stopChild(pid);
        std::string raw = readAll(file);
        std::vector<int16_t> s(raw.size() / 2);
        std::memcpy(s.data(), raw.data(), s.size() * 2);
        fs::remove(file);
        return s;
    }
};

// ---------------------------------------------------------------------------------------------
// Decoding: runs of consecutive media frames, and the silence before each.

struct Segment {
    long first = 0, last = 0;  // media frame indices
    long gapBefore = 0;        // (0,0) frames just before it
    long recAt = 0;            // recording frame of its first frame
};

struct Decoded {
    std::vector<Segment> segs;
    long badFrames = 0;  // frames that are neither silence nor a valid counter
};

bool g_verbose = false;

void dump(const char *what, const Decoded &d)
{
    if (!g_verbose) return;
    std::fprintf(stderr, "-- %s: %zu runs, %ld bad frames\n", what, d.segs.size(), d.badFrames);
    for (const Segment &g : d.segs)
        std::fprintf(stderr, "   %9.5f .. %9.5f s after %7.2f ms of silence (recording %.3f s)\n",
                     double(g.first) / kRate, double(g.last + 1) / kRate, g.gapBefore * 1000.0 / kRate,
                     double(g.recAt) / kRate);
}

Decoded decode(const std::vector<int16_t> &s)
{
    Decoded d;
    long silence = 0;
    bool open = false;
    Segment cur;
    const long n = long(s.size() / 2);
    for (long i = 0; i < n; ++i) {
        const int l = s[2 * i], r = s[2 * i + 1];
        if (l == 0 && r == 0) { ++silence; continue; }
        if (l < 0 || r < 1) { ++d.badFrames; continue; }
        const long idx = long(r - 1) * 32768 + l;
        if (open && silence == 0 && idx == cur.last + 1) { cur.last = idx; continue; }
        if (open) d.segs.push_back(cur);
        cur = Segment{idx, idx, silence, i};
        open = true;
        silence = 0;
    }
    if (open) d.segs.push_back(cur);
    return d;
}

double ms(double frames) { return frames * 1000.0 / kRate; }

// An underrun of the output, not a jump: silence, then the media goes on at or a little after
// where it stopped.
bool isDropout(const Segment &prev, const Segment &cur)
{
    return cur.gapBefore > 0 && cur.first > prev.last && cur.first - prev.last < long(0.1 * kRate);
}

struct LoopFigures {
    int passes = 0;
    double landMin = 0, landMax = 0, gapMax = 0, endSpread = 0, endErr = 0;
    int otherBreaks = 0;   // jumps inside a pass that are neither a pass nor a dropout
    int dropouts = 0;      // underruns of the output inside the passes
    double dropoutMax = 0; // longest silence of those, ms
    long bad = 0;
    bool ran = false;
};

// A pass boundary: a run ending near the loop's end followed by one starting near its start.
LoopFigures loopFigures(const Decoded &d, double aSec, double bSec)
{
    LoopFigures f;
    f.ran = !d.segs.empty();
    f.bad = d.badFrames;
    const long A = std::lround(aSec * kRate), B = std::lround(bSec * kRate);
    std::vector<double> land, gap;
    std::vector<long> ends;
    for (size_t k = 1; k < d.segs.size(); ++k) {
        const Segment &p = d.segs[k - 1], &c = d.segs[k];
        const bool endNear = p.last >= B - long(0.45 * kRate) && p.last <= B + long(0.2 * kRate);
        const bool startNear = c.first >= A - long(0.05 * kRate) && c.first <= A + long(0.3 * kRate);
        if (endNear && startNear) {
            land.push_back(ms(c.first - A));
            gap.push_back(ms(c.gapBefore));
            ends.push_back(p.last + 1);  // one past the last frame heard: where the pass ended
        } else if (land.empty() && std::labs(p.first - A) <= 2 && c.first <= p.last) {
            // The lead-in reached the start point and was sent back to it: the region entered
            // twice, its first moment heard twice.
            ++f.otherBreaks;
        } else if (!land.empty() || (k > 1 && isDropout(p, c))) {
            // Before the first pass only underruns count: the rest is the lead-in seek.
            if (isDropout(p, c)) {
                ++f.dropouts;
                f.dropoutMax = std::max(f.dropoutMax, ms(c.gapBefore));
            } else {
                ++f.otherBreaks;
            }
        }
    }
    f.passes = int(land.size());
    if (f.passes) {
        f.landMin = *std::min_element(land.begin(), land.end());
        f.landMax = *std::max_element(land.begin(), land.end());
        f.gapMax = *std::max_element(gap.begin(), gap.end());
        auto [lo, hi] = std::minmax_element(ends.begin(), ends.end());
        f.endSpread = ms(*hi - *lo);
        std::vector<long> e = ends;
        std::nth_element(e.begin(), e.begin() + long(e.size() / 2), e.end());
        f.endErr = ms(e[e.size() / 2] - B);
    }
    return f;
}

struct SeekFigures {
    std::string label;
    int n = 0, missed = 0;
    double landMin = 0, landMax = 0, gapMax = 0;
    // How long the old audio went on after the command (ms), where the position at the
    // command is known.
    bool hasReaction = false;
    double reactMin = 0, reactMax = 0;
};

// Each seek target, in order, is matched with the next run that starts near it.
SeekFigures seekFigures(const std::string &label, const Decoded &d, const std::vector<double> &targets,
                        const std::vector<std::string> &kinds, const std::string &kind,
                        const std::vector<double> &posAtCommand = {})
{
    SeekFigures f;
    f.label = label;
    std::vector<double> land, gap, react;
    size_t k = 0;  // a seek made before any sound came out lands on the first run
    for (size_t t = 0; t < targets.size(); ++t) {
        const long T = std::lround(targets[t] * kRate);
        size_t j = k;
        while (j < d.segs.size() &&
               ((j > 0 && isDropout(d.segs[j - 1], d.segs[j])) ||
                !(d.segs[j].first >= T - long(0.01 * kRate) && d.segs[j].first <= T + long(0.3 * kRate))))
            ++j;
        if (j >= d.segs.size()) { if (kinds[t] == kind) ++f.missed; continue; }
        k = j + 1;
        if (kinds[t] != kind) continue;
        land.push_back(ms(d.segs[j].first - T));
        gap.push_back(ms(d.segs[j].gapBefore));
        if (j > 0 && t < posAtCommand.size() && posAtCommand[t] >= 0)
            react.push_back(ms(double(d.segs[j - 1].last + 1) - posAtCommand[t] * kRate));
    }
    f.n = int(land.size());
    if (f.n) {
        f.landMin = *std::min_element(land.begin(), land.end());
        f.landMax = *std::max_element(land.begin(), land.end());
        f.gapMax = *std::max_element(gap.begin(), gap.end());
    }
    if (!react.empty()) {
        f.hasReaction = true;
        f.reactMin = *std::min_element(react.begin(), react.end());
        f.reactMax = *std::max_element(react.begin(), react.end());
    }
    return f;
}

// Pause and go on (F4 twice): where the sound goes on in the media against the frame heard last
// before the pause. From the last run that starts on the region's start (playback enters the
// region there), every break of the run of frames is a pause, or an underrun, which the same
// rule measures: the media must go on where it stopped. Holds of longer than the player keeps its
// output stream open are counted apart.
constexpr int kOutputKeptMs = 1500;   // the player's own wait is longer; shortened for the bench
// The longest hold the script asks for of each kind (kept, closed), and how much longer the
// silence may last: the sound must be back within that of the key going on.
constexpr double kLongestHeldMs[2] = {1000, 3000};
constexpr double kGoOnWithinMs = 300;

struct ResumeFigures {
    int n = 0;
    double offMin = 0, offMax = 0;   // first frame after - (last frame before + 1), ms
    double holdMin = 0, holdMax = 0; // silence between, ms
};

std::pair<ResumeFigures, ResumeFigures> resumeFigures(const Decoded &d, double regionStart)
{
    size_t from = d.segs.size();
    for (size_t j = 0; j < d.segs.size(); ++j)
        if (std::labs(d.segs[j].first - std::lround(regionStart * kRate)) <= 1)
            from = j;
    std::vector<double> off[2], hold[2];
    for (size_t j = from + 1; j < d.segs.size(); ++j) {
        const double h = ms(double(d.segs[j].gapBefore));
        const int k = h >= kOutputKeptMs ? 1 : 0;
        off[k].push_back(ms(double(d.segs[j].first - (d.segs[j - 1].last + 1))));
        hold[k].push_back(h);
    }
    ResumeFigures f[2];
    for (int k : {0, 1}) {
        f[k].n = int(off[k].size());
        if (!f[k].n) continue;
        f[k].offMin = *std::min_element(off[k].begin(), off[k].end());
        f[k].offMax = *std::max_element(off[k].begin(), off[k].end());
        f[k].holdMin = *std::min_element(hold[k].begin(), hold[k].end());
        f[k].holdMax = *std::max_element(hold[k].begin(), hold[k].end());
    }
    return {f[0], f[1]};
}

// Stalls of a loop on a busy machine: every silence of more than kStallMs once the first pass
// has begun (inside a pass or at its seam), and every jump that is not a pass's end.
constexpr double kStallMs = 20;

struct StallFigures {
    int passes = 0, stalls = 0;
    double longest = 0;   // ms
    int breaks = 0;       // other jumps: the region entered twice, a pass cut short
    std::vector<double> heard;   // each stall's silence, ms
};

StallFigures stallFigures(const Decoded &d, double aSec, double bSec)
{
    StallFigures f;
    const LoopFigures loop = loopFigures(d, aSec, bSec);
    f.passes = loop.passes;
    const long A = std::lround(aSec * kRate);
    size_t k = 0;
    while (k < d.segs.size() && std::labs(d.segs[k].first - A) > 2) ++k;
    for (++k; k < d.segs.size(); ++k) {
        const double gap = ms(double(d.segs[k].gapBefore));
        if (gap > kStallMs) {
            ++f.stalls;
            f.longest = std::max(f.longest, gap);
            f.heard.push_back(gap);
        }
    }
    f.breaks = loop.otherBreaks;
    return f;
}

// The engine settings that decide how a loop rides out a busy machine: Velmora's player, with the
// program's own list of outputs, against a bare engine, which starts with mpv's own defaults (its
// command-line player's, as the stall table runs it with --no-config; an empty ao is its own order,
// pipewire first).
void printEngineSettings()
{
    static const char *const names[] = {"ao", "audio-buffer", "pulse-buffer", "pipewire-buffer",
                                        "audio-stream-silence", "cache", "demuxer-readahead-secs", "vid",
                                        "hr-seek", "audio-pitch-correction", "keep-open"};
    MpvPlayer ours;
    mpv_handle *bare = mpv_create();
    if (bare) {
        mpv_set_option_string(bare, "vid", "no");
        if (mpv_initialize(bare) < 0) {
            mpv_terminate_destroy(bare);
            bare = nullptr;
        }
    }
    std::printf("\nEngine settings (what the engine holds; mpv = its defaults)\n\n%-24s %-36s %s\n", "property",
                "Velmora", "mpv");
    for (const char *n : names) {
        char *v = bare ? mpv_get_property_string(bare, n) : nullptr;
        std::printf("%-24s %-36s %s\n", n, ours.engineProperty(n).value_or(QStringLiteral("-")).toUtf8().constData(),
                    v ? v : "-");
        mpv_free(v);
    }
    if (bare) mpv_terminate_destroy(bare);
}

// ---------------------------------------------------------------------------------------------
// Our program: the real player behind a probe that notes the seeks and loops it is asked for.

class Probe : public ForwardingPlayer {
public:
    using ForwardingPlayer::ForwardingPlayer;
    std::vector<double> seeks;
    std::vector<std::string> kinds;
    std::vector<double> posAtCommand;  // heard position just before the command; -1 for the monitor's
    std::string nextKind = "monitor";
    double nextPos = -1;
    std::optional<double> loopA, loopB;

    double posAtSeek = -1;   // the position the player reported just before the last seek
    bool setCurrentPosition(double s) override
    {
        posAtSeek = mp.currentPosition().value_or(-1);
        if (g_verbose)
            std::fprintf(stderr, "   %s seeks to %.5f at the reported position %.5f\n", nextKind.c_str(), s, posAtSeek);
        seeks.push_back(s);
        kinds.push_back(nextKind);
        posAtCommand.push_back(nextPos);
        return mp.setCurrentPosition(s);
    }
    bool setLoop(std::optional<double> a, std::optional<double> b) override
    {
        loopA = a; loopB = b;
        return mp.setLoop(a, b);
    }
};

enum class Drive { Engine, Polling };

struct OursRun {
    bool ok = false;
    std::vector<double> seeks;
    std::vector<std::string> kinds;
    std::vector<double> posAtCommand;
    std::optional<double> loopA, loopB;
    float startPos = 0, endPos = 0;
};

// Plays `file` with the region (0,0 = the default one), ticking every 20 ms, for ms milliseconds;
// `script` runs commands at given times after playback starts.
OursRun runOurs(const std::string &file, float startPos, float endPos, Drive drive, int runMs,
                const std::vector<std::pair<int, std::function<void(Form1State &, Player &)>>> &script,
                const std::vector<std::string> &scriptKinds, double speed = 1.0, int closeOutputAfterMs = -1)
{
    OursRun r;
    auto mpv = std::make_unique<MpvPlayer>(QStringLiteral("pulse"));
    if (closeOutputAfterMs > 0)
        mpv->setCloseOutputAfter(closeOutputAfterMs);
    Probe mp(*mpv);
    RecordingView view;
    Form1State st;
    mp.setPlayCount(9999);
    mp.setSpeed(speed);
    mp.setVolume(100);  // the counter survives only unscaled
    mp.setURL(QStringLiteral("file://") + QString::fromStdString(file));
    st.StartPos = 0;
    st.EndPos = 0;
    const bool started = [&] {
        auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            spin(10);
            if (mp.playState().value_or(0) == PlayStateValue::Playing) return true;
        }
        return false;
    }();
    if (!started) return r;
    mp.setVolume(100);
    st.StartPos = startPos;
    st.EndPos = endPos;

    repeat::EngineLoop loop;
    repeat::StatusMemo status;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        mp.nextKind = "monitor";
        if (drive == Drive::Engine) repeat::Tick(st, mp, view, loop, status);
        else repeat::Tick(st, mp, view);
    });
    tick.start(20);
    std::vector<std::unique_ptr<QTimer>> timers;
    for (size_t i = 0; i < script.size(); ++i) {
        auto t = std::make_unique<QTimer>();
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t.get(), &QTimer::timeout, [&, i] {
            mp.nextKind = scriptKinds[i];
            mp.nextPos = mp.currentPosition().value_or(-1);
            script[i].second(st, mp);
            mp.nextKind = "monitor";
            mp.nextPos = -1;
        });
        t->start(script[i].first);
        timers.push_back(std::move(t));
    }
    spin(runMs);
    tick.stop();
    mp.stop();
    spin(100);
    r.ok = true;
    r.seeks = mp.seeks;
    r.kinds = mp.kinds;
    r.posAtCommand = mp.posAtCommand;
    r.loopA = mp.loopA;
    r.loopB = mp.loopB;
    r.startPos = st.StartPos;
    r.endPos = st.EndPos;
    return r;
}

// The whole program: the window, its timer, panel, waveform and the analysis of the file opened,
// on the real player with the program's own list of outputs; the region is set once playback has
// begun. `heardThrough` gets the output the engine took.
bool runWindow(const std::string &file, float startPos, float endPos, int runMs, std::string *heardThrough = nullptr)
{
    QTemporaryDir settings;
    MpvPlayer player;
    NoDialogs dlg;
    Form1 w(player, dlg, settings.path());
    w.show();
    player.setVolume(100);   // the counter survives only unscaled
    media::LoadAudio(w.ctx(), QString::fromStdString(file));
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (player.playState().value_or(0) != PlayStateValue::Playing) {
        if (Clock::now() > end) return false;
        spin(10);
    }
    player.setVolume(100);
    if (heardThrough) {
        // The engine may report playing a moment before its output is open.
        std::optional<QString> ao;
        for (int i = 0; i < 100 && !(ao = player.engineProperty("current-ao")); ++i) spin(10);
        *heardThrough = ao.value_or(QStringLiteral("none")).toStdString();
    }
    w.st.StartPos = startPos;
    w.st.EndPos = endPos;
    w.wakeMonitor();
    spin(runMs);
    player.stop();
    spin(100);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Another speed: the tone and the rise.

constexpr double kTone = 440.0;
constexpr double kRiseFrom = 0.1, kRiseBy = 0.8;   // right channel: kRiseFrom + kRiseBy * t / length

void writeToneWav(const std::string &path, double seconds)
{
    const qint64 n = std::lround(seconds * kRate);
    const auto sample = [n](qint64 i, int ch) {
        if (ch == 0)
            return int(std::lround(16384.0 * std::sin(2 * M_PI * kTone * double(i) / kRate)));
        return int(std::lround(32767.0 * (kRiseFrom + kRiseBy * double(i) / double(n))));
    };
    writeBytes(QString::fromStdString(path), wavHeader(kRate, 2, quint32(n * 4)) + pcm16(n, 2, sample));
}

// A stretcher of the WSOLA kind takes each stretch of sound from up to its search interval
// (scaletempo2: 30 ms) away from its nominal place, so the media moment heard wanders by that
// much around the nominal one, at the seams as anywhere; the passes' lengths do not.
constexpr double kWander = 30.0;

struct SpeedFigures {
    bool ran = false;
    int passes = 0;
    double lenErrMax = 0;            // |pass length - media length / speed|, ms
    double lenMin = 0, lenMax = 0;   // pass lengths heard, ms
    double startErrMax = 0, endErrMax = 0;   // where the passes began and ended in the media, ms off
    double silenceMax = 0;           // longest silence at a seam, ms
    double fadeMax = 0;              // until the tone is back at 90 % of its level after a seam, ms
    double pitchMin = 0, pitchMax = 0;   // Hz, over the passes
};

// Media seconds of a level of the rise, in a file of `length` seconds.
double riseToMedia(double level, double length) { return (level / 32767.0 - kRiseFrom) / kRiseBy * length; }

// Least squares line through the rise over [from, to) frames, evaluated at frame x.
double riseAt(const std::vector<int16_t> &s, long from, long to, long x)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (long i = from; i < to; ++i) {
        const double X = double(i - x), Y = s[2 * i + 1];
        n += 1; sx += X; sy += Y; sxx += X * X; sxy += X * Y;
    }
    const double d = n * sxx - sx * sx;
    if (n < 2 || d == 0) return sy / std::max(1.0, n);
    return (sy - (n * sxy - sx * sy) / d * sx) / n;   // the line's value at X = 0
}

SpeedFigures speedFigures(const std::vector<int16_t> &s, double a, double b, double speed, double length)
{
    SpeedFigures f;
    const long n = long(s.size() / 2);
    const double riseA = 32767.0 * (kRiseFrom + kRiseBy * a / length);
    const double riseB = 32767.0 * (kRiseFrom + kRiseBy * b / length);
    const double jump = riseB - riseA;
    // A seam: the rise falls by more than half the region's span from one frame to the next, from
    // about its level at the end point.
    std::vector<long> seams;
    for (long i = 1; i < n; ++i) {
        const int prev = s[2 * (i - 1) + 1], cur = s[2 * i + 1];
        if (prev - cur > jump / 2 && std::fabs(prev - riseB) < jump / 4 &&
            (seams.empty() || i - seams.back() > kRate / 10))
            seams.push_back(i);
    }
    const long ms20 = kRate / 50, ms60 = 3 * kRate / 50;
    std::vector<double> lens, pitches;
    for (size_t k = 0; k < seams.size(); ++k) {
        const long at = seams[k];
        if (at - ms60 < 0 || at + ms60 >= n) continue;
        // Where the old pass ended and the new one began, in the media, from the rise on either side.
        const double endMedia = riseToMedia(riseAt(s, at - ms60, at - ms20, at), length);
        const double startMedia = riseToMedia(riseAt(s, at + ms20, at + ms60, at), length);
        // Before the first seam is the lead-in (the monitor's seek to the start point), no pass.
        if (k > 0)
            f.endErrMax = std::max(f.endErrMax, std::fabs(endMedia - b) * 1000);
        f.startErrMax = std::max(f.startErrMax, std::fabs(startMedia - a) * 1000);
        // Silence: the tone near zero (below -54 dBFS; it passes there for a sample at each
        // crossing), within 50 ms of the seam. The rise is left out: it holds a level through
        // a fade of the sound, and so would hide it.
        long run = 0, longest = 0;
        for (long i = at - kRate / 20; i < at + kRate / 20; ++i) {
            run = std::abs(s[2 * i]) < 64 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        f.silenceMax = std::max(f.silenceMax, ms(double(longest)));
        // The tone's level back: the first 1 ms window after the seam whose peak reaches 90 %.
        for (long i = at; i + 44 < at + ms60; i += 44) {
            int peak = 0;
            for (long j = i; j < i + 44; ++j) peak = std::max(peak, std::abs(int(s[2 * j])));
            if (peak >= 0.9 * 16384) { f.fadeMax = std::max(f.fadeMax, ms(double(i - at))); break; }
        }
        if (k + 1 < seams.size()) {
            lens.push_back(ms(double(seams[k + 1] - at)));
            // The pitch inside the pass, 50 ms clear of both seams: rising zero crossings of the tone.
            std::vector<double> zc;
            for (long i = at + kRate / 20; i < seams[k + 1] - kRate / 20; ++i) {
                const double x0 = s[2 * (i - 1)], x1 = s[2 * i];
                if (x0 < 0 && x1 >= 0) zc.push_back(double(i - 1) + (-x0) / (x1 - x0));
            }
            if (zc.size() > 100) pitches.push_back(double(zc.size() - 1) / ((zc.back() - zc.front()) / kRate));
        }
    }
    f.ran = true;
    f.passes = int(lens.size());
    const double want = (b - a) / speed * 1000;
    for (double l : lens) f.lenErrMax = std::max(f.lenErrMax, std::fabs(l - want));
    if (!lens.empty()) {
        f.lenMin = *std::min_element(lens.begin(), lens.end());
        f.lenMax = *std::max_element(lens.begin(), lens.end());
    }
    if (!pitches.empty()) {
        f.pitchMin = *std::min_element(pitches.begin(), pitches.end());
        f.pitchMax = *std::max_element(pitches.begin(), pitches.end());
    }
    if (g_verbose) {
        std::fprintf(stderr, "   seams at");
        for (long x : seams) std::fprintf(stderr, " %.4f", double(x) / kRate);
        std::fprintf(stderr, " s\n");
    }
    return f;
}

// ---------------------------------------------------------------------------------------------
// mpv's command-line player.

std::vector<std::string> mpvCli(const SoundServer &pa, const std::string &file)
{
    return {"mpv", "--no-config", "--no-video", std::string("--ao=") + pa.mpvOutput(), "--volume=100",
            "--replaygain=no", "--keep-open=yes", "--really-quiet", file};
}

// Holds the process up (SIGSTOP) for holdUpMs every 1.0 to 1.7 s from `from` on, the last hold
// over a second before `end`, as a busy machine keeps a player's threads off the processor; then
// waits until `end`.
void holdUp(pid_t p, Clock::time_point from, Clock::time_point end, int holdUpMs)
{
    std::this_thread::sleep_until(from);
    for (int k = 1; holdUpMs > 0 && Clock::now() + std::chrono::milliseconds(holdUpMs + 1000) < end; ++k) {
        ::kill(p, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdUpMs));
        ::kill(p, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 + 350 * (k % 3)));
    }
    std::this_thread::sleep_until(end);
}

// holdUpMs > 0: the player is held up once it has played 2.5 s (see holdUp).
void mpvAbLoop(const SoundServer &pa, const std::string &file, double a, double b, int runMs,
               const std::vector<std::string> &extra = {}, int holdUpMs = 0)
{
    auto fmt = [](const char *opt, double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s=%.9g", opt, v);
        return std::string(buf);
    };
    auto argv = mpvCli(pa, file);
    argv.insert(argv.end() - 1, {fmt("--start", a), fmt("--ab-loop-a", a), fmt("--ab-loop-b", b)});
    argv.insert(argv.end() - 1, extra.begin(), extra.end());
    const auto t0 = Clock::now();
    pid_t p = spawn(argv, pa.env(), "", pa.dir + "/mpv.log");
    holdUp(p, t0 + std::chrono::milliseconds(2500), t0 + std::chrono::milliseconds(runMs), holdUpMs);
    stopChild(p);
}

// The whole program in a process of its own (this bench again, --window=...), so it can be held
// up as mpv's command line is: the same window, player and output as runWindow. Returns the
// output it played through, "" when it did not play.
std::string windowHeldUp(const SoundServer &pa, const std::string &file, float a, float b, int holdUpMs)
{
    constexpr int kPlayMs = 15000, kLeadMs = 3500;   // it takes longer than mpv to start playing
    const std::string log = pa.dir + "/window.log";
    char arg[512];
    std::snprintf(arg, sizeof arg, "--window=%s,%.9g,%.9g,%d", file.c_str(), double(a), double(b), kPlayMs);
    std::vector<std::string> env = pa.env();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    const auto t0 = Clock::now();
    const pid_t p = spawn({"/proc/self/exe", arg}, env, "", log);
    holdUp(p, t0 + std::chrono::milliseconds(kLeadMs), t0 + std::chrono::milliseconds(kLeadMs + kPlayMs - 2000),
           holdUpMs);
    // It ends by itself once it has played; stopped only if it does not.
    if (waitFor([&] { return ::waitpid(p, nullptr, WNOHANG) == p; }, 8000)) std::erase(g_children, p);
    else stopChild(p);
    const std::string out = readAll(log);
    const size_t at = out.find("played through ");
    return at == std::string::npos ? "" : out.substr(at + 15, out.find('\n', at) - at - 15);
}

// Plays the file and asks for exact seeks over mpv's IPC at the given times (ms after start).
std::vector<double> mpvSeeks(const SoundServer &pa, const std::string &file,
                             const std::vector<std::pair<int, double>> &seeks, int runMs)
{
    const std::string sock = pa.dir + "/mpv.sock";
    auto argv = mpvCli(pa, file);
    argv.insert(argv.end() - 1, "--input-ipc-server=" + sock);
    pid_t p = spawn(argv, pa.env(), "", pa.dir + "/mpv.log");
    std::vector<double> done;
    if (!waitFor([&] { return unixConnectable(sock); }, 5000)) { stopChild(p); return done; }
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", sock.c_str());
    ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    const auto t0 = Clock::now();
    for (auto [at, target] : seeks) {
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(at));
        char cmd[128];
        std::snprintf(cmd, sizeof cmd, "{\"command\":[\"seek\",%.6f,\"absolute+exact\"]}\n", target);
        if (::write(fd, cmd, std::strlen(cmd)) > 0) done.push_back(target);
    }
    std::this_thread::sleep_until(t0 + std::chrono::milliseconds(runMs));
    ::close(fd);
    stopChild(p);
    return done;
}

// ---------------------------------------------------------------------------------------------

struct LoopRow {
    std::string latency, caseName, subject;
    LoopFigures f;
};
struct SeekRow {
    std::string latency, subject;
    SeekFigures f;
};

struct ResumeRow {
    std::string latency;
    ResumeFigures shortHolds, longHolds;
    bool ran = false;
    bool sinkRunning = false;   // another stream kept the sink running while the output was closed
};

std::string range(double lo, double hi)
{
    char b[64];
    if (std::fabs(hi - lo) < 0.005) std::snprintf(b, sizeof b, "%.2f", lo);
    else std::snprintf(b, sizeof b, "%.2f..%.2f", lo, hi);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Loops on a busy machine, on one sound server.

// libmpv in this process reaches this server, and only it: PipeWire's socket is looked for in the
// server's own folder (the PulseAudio daemon's has none, so there the engine goes on to pulse).
void useServer(const SoundServer &server)
{
    ::setenv("PULSE_SERVER", server.server.c_str(), 1);
    ::setenv("PIPEWIRE_RUNTIME_DIR", server.runtimeDir().c_str(), 1);
    ::unsetenv("PIPEWIRE_REMOTE");
}

constexpr int kHoldUpsMs[2] = {90, 150};
// The whole program; mpv's command line with its output kept streaming through silence, as ours
// is for exact seeks and pauses; mpv as it comes.
constexpr const char *kStallSubjects[3] = {"Velmora", "mpv, stream kept", "mpv --ab-loop"};
const std::vector<std::string> kStreamKept{"--audio-stream-silence=yes"};

struct StallTable {
    bool ran = false;
    std::string heardThrough;   // the output Velmora's engine took on this server
    StallFigures busy[3];       // by subject
    StallFigures heldUp[2][3];  // by hold-up and subject
};

void merge(StallFigures &into, const StallFigures &f)
{
    into.passes += f.passes;
    into.stalls += f.stalls;
    into.breaks += f.breaks;
    into.longest = std::max(into.longest, f.longest);
    into.heard.insert(into.heard.end(), f.heard.begin(), f.heard.end());
}

StallTable runStallTable(const SoundServer &pa, const std::string &file, float a, float b, double bEnd)
{
    StallTable t;
    const double pass = bEnd - a;
    Recorder rec{pa};
    // Two processes that never sleep beside the player, on 2 cores. Velmora and mpv's command line
    // take turns, a few passes each, so both meet the same load (the machine's own load included).
    constexpr int kRounds = 5, kPassesPerRound = 9;
    const int runMs = int((kPassesPerRound + 0.5) * pass * 1000) + 1000;
    std::vector<pid_t> busy;
    for (int i = 0; i < 2; ++i) busy.push_back(spawn({"yes"}, {}, "", "/dev/null"));
    for (int round = 0; round < kRounds; ++round) {
        for (int who : {0, 1, 2}) {
            rec.start(pa.dir + "/rec.raw");
            if (who == 0) runWindow(file, a, b, runMs, &t.heardThrough);
            // mpv starts on the start point, with no lead-in; it gets as long again as one pass
            // to start under the load.
            else mpvAbLoop(pa, file, a, bEnd, runMs + int(pass * 1000), who == 1 ? kStreamKept : std::vector<std::string>{});
            const Decoded dec = decode(rec.stop());
            dump((std::string(pa.name()) + ", busy machine, " + kStallSubjects[who]).c_str(), dec);
            merge(t.busy[who], stallFigures(dec, a, bEnd));
        }
    }
    for (pid_t p : busy) stopChild(p);
    // The same loop held up on purpose, the machine otherwise as it is: how long a hold-up the
    // output rides out, and what a longer one costs. The program runs in a process of its own
    // here, so it is held up whole, as mpv is.
    for (int i = 0; i < 2; ++i) {
        for (int who : {0, 1, 2}) {
            rec.start(pa.dir + "/rec.raw");
            if (who == 0) {
                const std::string through = windowHeldUp(pa, file, a, b, kHoldUpsMs[i]);
                if (through != t.heardThrough) t.heardThrough += " (held up: " + (through.empty() ? "none" : through) + ")";
            } else mpvAbLoop(pa, file, a, bEnd, 16000, who == 1 ? kStreamKept : std::vector<std::string>{}, kHoldUpsMs[i]);
            const Decoded dec = decode(rec.stop());
            dump((std::string(pa.name()) + ", held up, " + kStallSubjects[who]).c_str(), dec);
            t.heldUp[i][who] = stallFigures(dec, a, bEnd);
        }
    }
    t.ran = true;
    return t;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

std::string heardList(const StallFigures &f)
{
    std::string heard;
    for (double g : f.heard) heard += " " + std::to_string(std::lround(g));
    return heard.empty() ? " none" : heard;
}

// The busy machine's verdict on one server: >= 40 passes each, no more stalls and breaks than mpv.
bool stallVerdict(const StallTable &t, const char *server, bool target)
{
    const StallFigures *f = t.busy;
    const bool enoughPasses = f[0].passes >= 40 && f[2].passes >= 40;
    const int ours = f[0].stalls + f[0].breaks, theirs = f[2].stalls + f[2].breaks;
    const bool met = t.ran && enoughPasses && ours <= theirs;
    std::printf("%s: Velmora %s (>= 40 passes each, no more stalls and breaks than mpv): %s\n", server,
                target ? "within targets" : "as mpv, shown but no target", met ? "yes" : "NO");
    if (!t.ran) {
        std::printf("  why not: the server did not start\n");
    } else if (!enoughPasses) {
        std::printf("  why not: too few passes heard (Velmora %d, mpv %d of 40)\n", f[0].passes, f[2].passes);
    } else if (!met) {
        const int kept = f[1].stalls + f[1].breaks;
        std::printf("  why not: Velmora %d stalls and breaks against mpv's %d under the same load;\n", ours, theirs);
        if (ours <= kept)
            std::printf("  mpv with its output kept streaming, as Velmora's is for exact seeks and pauses, had %d:\n"
                        "  a stream kept running is fed silence while the engine is held up, and the sound then\n"
                        "  waits behind it, up to the server's buffer (pulse-buffer below) longer than plain mpv\n", kept);
        else
            std::printf("  more than mpv with its output kept streaming as Velmora's is (%d): not the output alone\n", kept);
    }
    return met;
}

// Both servers side by side. The targets hold on PipeWire, the server of the desktop a learner
// has; on a PulseAudio server the verdict is shown, and its known cost (the held-up rows) is said
// in the README.
bool printStallTables(const StallTable (&t)[2])
{
    const char *const servers[2] = {"PulseAudio", "PipeWire"};
    std::printf("\nLoops on a busy machine: region 5.000-6.470 s of a 30 s file, the server's default latency,\n"
                "two busy processes beside the player; Velmora and mpv take turns, so both meet the same load\n"
                "(stalls = silences over %.0f ms once the first pass began, longest in ms; breaks = other\n"
                "jumps; \"stream kept\": mpv with its output fed silence through seeks, as Velmora's is;\n"
                "mpv plays through pulse on the PulseAudio server, through pipewire on PipeWire, as it picks)\n\n",
                kStallMs);
    std::printf("%-18s %-31s %s\n", "", "PulseAudio server", "PipeWire server");
    std::printf("%-18s %6s %7s %8s %7s   %6s %7s %8s %7s\n", "subject", "passes", "stalls", "longest", "breaks",
                "passes", "stalls", "longest", "breaks");
    for (int who : {0, 1, 2}) {
        std::printf("%-18s", kStallSubjects[who]);
        for (int k : {0, 1}) {
            const StallFigures &f = t[k].busy[who];
            if (t[k].ran) std::printf(" %6d %7d %8.0f %7d  ", f.passes, f.stalls, f.longest, f.breaks);
            else std::printf(" %6s %7s %8s %7s  ", "n/a", "", "", "");
        }
        std::printf("\n");
    }
    std::printf("Velmora played through %s on the PulseAudio server, %s on PipeWire (its list: ao below)\n",
                t[0].heardThrough.empty() ? "-" : t[0].heardThrough.c_str(),
                t[1].heardThrough.empty() ? "-" : t[1].heardThrough.c_str());
    for (int k : {0, 1})
        for (int who : {0, 1, 2})
            if (!t[k].busy[who].heard.empty())
                std::printf("%s, %s: stalls heard (ms):%s\n", servers[k], kStallSubjects[who],
                            heardList(t[k].busy[who]).c_str());
    stallVerdict(t[0], servers[0], false);
    const bool met = stallVerdict(t[1], servers[1], true);

    std::printf("\nThe same loop held up on purpose (SIGSTOP) for a while every 1.0 to 1.7 s, no busy processes;\n"
                "Velmora is the whole program in a process of its own (stalls over %.0f ms, their median and\n"
                "longest silence in ms)\n\n", kStallMs);
    std::printf("%-8s %-18s %-31s %s\n", "", "", "PulseAudio server", "PipeWire server");
    std::printf("%-8s %-18s %6s %7s %7s %8s   %6s %7s %7s %8s\n", "held up", "subject", "passes", "stalls", "median",
                "longest", "passes", "stalls", "median", "longest");
    for (int i = 0; i < 2; ++i)
        for (int who : {0, 1, 2}) {
            std::printf("%-8s %-18s", (std::to_string(kHoldUpsMs[i]) + " ms").c_str(), kStallSubjects[who]);
            for (int k : {0, 1}) {
                const StallFigures &f = t[k].heldUp[i][who];
                if (t[k].ran) std::printf(" %6d %7d %7.0f %8.0f  ", f.passes, f.stalls, median(f.heard), f.longest);
                else std::printf(" %6s %7s %7s %8s  ", "n/a", "", "", "");
            }
            std::printf("\n");
        }
    for (int k : {0, 1})
        for (int i = 0; i < 2; ++i)
            for (int who : {0, 1, 2})
                if (t[k].ran)
                    std::printf("%s, %d ms, %s: stalls heard (ms):%s\n", servers[k], kHoldUpsMs[i], kStallSubjects[who],
                                heardList(t[k].heldUp[i][who]).c_str());
    // What a hold-up costs the program beyond plain mpv on each server. On PipeWire the output is
    // pulled and a hold-up is heard for as long as it lasts, as with plain mpv; on a PulseAudio
    // server the stream kept running is written a buffer of silence after each underrun.
    bool heldMet = t[1].ran && t[1].heardThrough == "pipewire";
    for (int i = 0; i < 2; ++i) {
        std::printf("held up %d ms, Velmora's median stall beside plain mpv's:", kHoldUpsMs[i]);
        for (int k : {0, 1}) {
            const StallFigures *f = t[k].heldUp[i];
            const double more = median(f[0].heard) - median(f[2].heard);
            if (t[k].ran)
                std::printf(" %s %.0f against %.0f (%+.0f)%s", servers[k], median(f[0].heard), median(f[2].heard), more,
                            k == 0 ? ";" : "");
            if (k == 1) heldMet = heldMet && f[0].passes >= 5 && f[2].passes >= 5 && more <= kStallMs;
        }
        std::printf("\n");
    }
    std::printf("PipeWire: Velmora within targets (played through pipewire; held up, >= 5 passes each, median\n"
                "stall no more than %.0f ms longer than plain mpv's): %s\n", kStallMs, heldMet ? "yes" : "NO");
    printEngineSettings();
    return met && heldMet;
}

}  // namespace

int main(int argc, char **argv)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    std::signal(SIGALRM, onSignal);
    ::alarm(2400);  // bounded, whatever hangs
    std::atexit(cleanupAll);

    QApplication app(argc, argv);
    // LOOP_PRECISION_VERBOSE=1 lists every run of frames heard, for looking into a figure.
    g_verbose = qEnvironmentVariableIntValue("LOOP_PRECISION_VERBOSE") != 0;
    std::setlocale(LC_NUMERIC, "C");
    std::string only, listenTo, listenFile;
    double listenA = 0, listenB = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--only=", 0) == 0) only = arg.substr(7);
        // --window=MEDIA,A,B,MS: the whole program loops A..B of MEDIA for MS once it plays, on
        // the sound server the environment names (the stall table holds it up from outside).
        if (arg.rfind("--window=", 0) == 0) {
            const std::string v = arg.substr(9);
            const size_t c1 = v.find(','), c2 = v.find(',', c1 + 1), c3 = v.find(',', c2 + 1);
            if (c3 == std::string::npos) { std::fprintf(stderr, "--window=MEDIA,A,B,MS\n"); return 2; }
            std::string through;
            const bool played = runWindow(v.substr(0, c1), float(std::atof(v.substr(c1 + 1, c2 - c1 - 1).c_str())),
                                          float(std::atof(v.substr(c2 + 1, c3 - c2 - 1).c_str())),
                                          std::atoi(v.substr(c3 + 1).c_str()), &through);
            if (played) std::printf("played through %s\n", through.c_str());
            return played ? 0 : 1;
        }
        // --listen=OUT.wav,MEDIA,A,B: records MEDIA's region A..B looped at 0.6 times through
        // Velmora's player into OUT.wav, to be listened to and looked at; nothing is measured.
        if (arg.rfind("--listen=", 0) == 0) {
            const std::string v = arg.substr(9);
            const size_t c1 = v.find(','), c2 = v.find(',', c1 + 1), c3 = v.find(',', c2 + 1);
            if (c3 == std::string::npos) { std::fprintf(stderr, "--listen=OUT.wav,MEDIA,A,B\n"); return 2; }
            listenTo = v.substr(0, c1);
            listenFile = fs::absolute(v.substr(c1 + 1, c2 - c1 - 1)).string();
            listenA = std::atof(v.substr(c2 + 1, c3 - c2 - 1).c_str());
            listenB = std::atof(v.substr(c3 + 1).c_str());
        }
    }
    const bool runPause = only.empty() || only == "normal" || only == "pause";
    const bool runNormal = only.empty() || only == "normal";
    const bool runSpeed = only.empty() || only == "speed";
    const bool runStalls = only.empty() || only == "stalls";

    char tmpl[] = "/tmp/velmora-loop-XXXXXX";
    if (!::mkdtemp(tmpl)) { std::perror("mkdtemp"); return 1; }
    g_tmp = tmpl;
    fs::create_directories(g_tmp + "/config");

    SoundServer pa;
    pa.dir = g_tmp;
    if (!pa.start()) { cleanupAll(); return 1; }
    useServer(pa);

    if (!listenTo.empty()) {
        Recorder rec{pa};
        rec.start(g_tmp + "/rec.raw");
        const int runMs = int((listenB - listenA) / 0.6 * 3 * 1000) + 2500;   // three passes and the lead-in
        OursRun r = runOurs(listenFile, float(listenA), float(listenB), Drive::Engine, runMs, {}, {}, 0.6);
        const std::vector<int16_t> s = rec.stop();
        writeBytes(QString::fromStdString(listenTo),
                   wavHeader(kRate, 2, quint32(s.size() * 2)) +
                       QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size() * 2)));
        std::printf("recorded %.1f s of %s, region %.3f-%.3f s at 0.6x, into %s (%s)\n", double(s.size()) / 2 / kRate,
                    listenFile.c_str(), listenA, double(r.loopB.value_or(listenB)), listenTo.c_str(),
                    r.ok ? "played" : "did not play");
        // The seams: the first pass starts with the first sound, each next one a pass's length
        // of playing time later. The longest stretch below -54 dBFS within 10 ms of each.
        const long frames = long(s.size() / 2);
        long first = 0;
        while (first < frames && std::abs(s[2 * first]) < 64) ++first;
        const long pass = std::lround((r.loopB.value_or(listenB) - listenA) / 0.6 * kRate);
        for (long at = first + pass; at + kRate / 100 < frames; at += pass) {
            long run = 0, longest = 0;
            for (long i = at - kRate / 100; i < at + kRate / 100; ++i) {
                run = std::abs(s[2 * i]) < 64 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            std::printf("seam at %.4f s: longest silence within 10 ms %.2f ms\n", double(at) / kRate, ms(double(longest)));
        }
        pa.stop();
        cleanupAll();
        return r.ok ? 0 : 1;
    }

    const std::string long30 = g_tmp + "/counter30.wav", short3 = g_tmp + "/counter3.wav";
    writeCounterWav(long30, 30.0);
    writeCounterWav(short3, 3.0);

    // The monitor's rule: a forward region's pass ends where the position reaches EndPos - 0.03.
    auto passEnd = [](float endPos) { return double(repeat::f32(double(endPos) - double(repeat::f32(0.03)))); };
    const float regA = 5.0f, regB = 7.0f;
    const float shortEnd = repeat::f32(3.0 - double(repeat::f32(0.03)));  // the default end point

    std::vector<LoopRow> loops;
    std::vector<SeekRow> seeks;
    std::vector<ResumeRow> resumes;
    long badTotal = 0;

    for (const bool lowLatency : {true, false}) {
        if (!runPause) break;
        const std::string lat = lowLatency ? "low (20 ms)" : "default";
        pid_t keeper = -1;
        if (lowLatency) {
            keeper = spawn({"pacat", "--playback", "-d", kSink, "--raw", "--format=s16le", "--rate=44100",
                            "--channels=2", "--latency-msec=20"},
                           pa.env(), "/dev/zero", g_tmp + "/pacat.log");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        Recorder rec{pa};

        struct Case { std::string name, file; float a, b; int runMs; };
        const Case cases[] = {
            {"region 5.000-7.000 s, 30 s file", long30, regA, regB, 13500},
            {"default region, 3 s file", short3, 0.0f, 0.0f, 17500},
        };
        for (const Case &c : cases) {
            if (!runNormal) break;
            const double a = c.a, b = passEnd(c.b == 0 ? shortEnd : c.b);
            for (Drive d : {Drive::Engine, Drive::Polling}) {
                rec.start(g_tmp + "/rec.raw");
                OursRun r = runOurs(c.file, c.a, c.b, d, c.runMs, {}, {});
                const Decoded dec = decode(rec.stop());
                dump((lat + ", " + c.name + (d == Drive::Engine ? ", Velmora" : ", polling")).c_str(), dec);
                LoopFigures f = loopFigures(dec, a, b);
                f.ran = r.ok;
                badTotal += dec.badFrames;
                loops.push_back({lat, c.name, d == Drive::Engine ? "Velmora" : "polling seek", f});
            }
            rec.start(g_tmp + "/rec.raw");
            mpvAbLoop(pa, c.file, a, b, c.runMs - (c.a > 0 ? 1000 : 0));
            const Decoded dec = decode(rec.stop());
            dump((lat + ", " + c.name + ", mpv").c_str(), dec);
            badTotal += dec.badFrames;
            loops.push_back({lat, c.name, "mpv --ab-loop", loopFigures(dec, a, b)});
        }

        // Single seeks while playing, inside the region 5 to 25 s.
        if (runNormal) {
            using Cmd = std::function<void(Form1State &, Player &)>;
            const Cmd f5 = [](Form1State &st, Player &mp) { repeat::Back(st, mp); };
            const Cmd f7 = [](Form1State &st, Player &mp) { repeat::Backwardseek(st, mp); };
            const Cmd cf7 = [](Form1State &st, Player &mp) { repeat::Forwardseek(st, mp); };
            std::vector<std::pair<int, Cmd>> script;
            std::vector<std::string> kinds;
            for (int i = 0; i < 4; ++i) {
                const int t0 = 2600 + i * 2100;
                script.push_back({t0, f5}); kinds.push_back("F5");
                script.push_back({t0 + 700, cf7}); kinds.push_back("Ctrl+F7");
                script.push_back({t0 + 1400, f7}); kinds.push_back("F7");
            }
            rec.start(g_tmp + "/rec.raw");
            OursRun r = runOurs(long30, 5.0f, 25.0f, Drive::Engine, 11300, script, kinds);
            const Decoded dec = decode(rec.stop());
            dump((lat + ", single seeks, Velmora").c_str(), dec);
            if (g_verbose)
                for (size_t i = 0; i < r.seeks.size(); ++i)
                    std::fprintf(stderr, "   seek %s to %.5f\n", r.kinds[i].c_str(), r.seeks[i]);
            badTotal += dec.badFrames;
            for (const char *k : {"F5", "F7", "Ctrl+F7"})
                seeks.push_back({lat, std::string("Velmora ") + k, seekFigures(k, dec, r.seeks, r.kinds, k, r.posAtCommand)});

            std::vector<std::pair<int, double>> cli;
            for (int i = 0; i < 6; ++i) cli.push_back({2600 + i * 700, i % 2 ? 12.0 : 5.0});
            rec.start(g_tmp + "/rec.raw");
            const auto targets = mpvSeeks(pa, long30, cli, 7000);
            const Decoded dec2 = decode(rec.stop());
            dump((lat + ", single seeks, mpv").c_str(), dec2);
            badTotal += dec2.badFrames;
            seeks.push_back({lat, "mpv seek absolute+exact",
                             seekFigures("seek", dec2, targets, std::vector<std::string>(targets.size(), "seek"), "seek")});
        }
        // Pause and go on inside the region 5 to 25 s, once playback is well under way: holds of
        // 0.8 s and 1 s, and of 2.5 s and 3 s, long enough for the player (told to close its
        // output stream after 1.5 s here) to close it meanwhile.
        {
            using Cmd = std::function<void(Form1State &, Player &)>;
            const auto t0 = Clock::now();
            const Cmd f4 = [t0](Form1State &, Player &mp) {
                if (g_verbose)
                    std::fprintf(stderr, "   F4 at %.3f s, the player at %.5f, state %d\n",
                                 std::chrono::duration<double>(Clock::now() - t0).count(),
                                 mp.currentPosition().value_or(-1), mp.playState().value_or(-1));
                repeat::Pause(mp);
            };
            const std::vector<std::pair<int, Cmd>> script = {
                {3000, f4}, {3800, f4}, {4600, f4}, {5600, f4}, {6400, f4}, {8900, f4}, {9700, f4}, {12700, f4}};
            rec.start(g_tmp + "/rec.raw");
            OursRun r = runOurs(long30, 5.0f, 25.0f, Drive::Engine, 13500, script,
                                std::vector<std::string>(script.size(), "F4"), 1.0, kOutputKeptMs);
            const Decoded dec = decode(rec.stop());
            dump((lat + ", pause and go on, Velmora").c_str(), dec);
            badTotal += dec.badFrames;
            const auto [shortHolds, longHolds] = resumeFigures(dec, 5.0);
            resumes.push_back({lat, shortHolds, longHolds, r.ok, lowLatency});
        }

        if (keeper > 0) stopChild(keeper);
    }

    // Slower and faster, at the sink's default latency: the region 5.000-7.000 s of a 30 s tone.
    struct SpeedRow {
        double speed;
        std::string subject;
        SpeedFigures f;
    };
    std::vector<SpeedRow> speeds;
    if (runSpeed) {
        const std::string tone30 = g_tmp + "/tone30.wav";
        writeToneWav(tone30, 30.0);
        const double a = regA, b = passEnd(regB);
        Recorder rec{pa};
        for (const double sp : {0.5, 0.75}) {
            const int runMs = int((b - a) / sp * 4.6 * 1000) + 1500;   // four passes and more
            char spd[32];
            std::snprintf(spd, sizeof spd, "--speed=%.2f", sp);
            rec.start(g_tmp + "/rec.raw");
            OursRun r = runOurs(tone30, regA, regB, Drive::Engine, runMs, {}, {}, sp);
            const std::vector<int16_t> heard = rec.stop();
            // LOOP_PRECISION_KEEP=folder keeps what was heard, as WAV, for a closer look.
            if (const QString keep = qEnvironmentVariable("LOOP_PRECISION_KEEP"); !keep.isEmpty())
                writeBytes(keep + QStringLiteral("/velmora-%1.wav").arg(sp, 0, 'f', 2),
                           wavHeader(kRate, 2, quint32(heard.size() * 2)) +
                               QByteArray(reinterpret_cast<const char *>(heard.data()), qsizetype(heard.size() * 2)));
            SpeedFigures f = speedFigures(heard, a, b, sp, 30.0);
            if (g_verbose)
                for (size_t i = 0; i < r.seeks.size(); ++i)
                    std::fprintf(stderr, "   seek %s to %.5f\n", r.kinds[i].c_str(), r.seeks[i]);
            f.ran = r.ok;
            speeds.push_back({sp, "Velmora", f});
            for (const bool rubberband : {false, true}) {
                std::vector<std::string> extra{spd};
                if (rubberband) extra.push_back("--af=rubberband");
                rec.start(g_tmp + "/rec.raw");
                mpvAbLoop(pa, tone30, a, b, runMs - 1000, extra);
                speeds.push_back({sp, rubberband ? "mpv, rubberband" : "mpv, scaletempo2",
                                  speedFigures(rec.stop(), a, b, sp, 30.0)});
            }
        }
    }
    pa.stop();
    // The loops on a busy machine, on each server in turn: the PulseAudio daemon of the tables
    // above, and PipeWire with its PulseAudio service, as a Debian 12 desktop has it.
    StallTable stalls[2];
    if (runStalls) {
        const float a = 5.0f, b = 6.5f;
        for (SoundServer::Kind kind : {SoundServer::PulseAudio, SoundServer::PipeWire}) {
            SoundServer server;
            server.kind = kind;
            server.dir = kind == SoundServer::PulseAudio ? g_tmp + "/stalls-pulseaudio" : g_tmp + "/stalls-pipewire";
            if (!server.start()) continue;
            useServer(server);
            stalls[kind] = runStallTable(server, long30, a, b, passEnd(b));
            server.stop();
        }
    }

    // The tables.
    bool met = true;
    if (runNormal) {
        std::printf("\nRepetition: what is heard at each pass (ms; landing = first frame heard - start point,\n"
                    "gap = silence before it, spread = max - min of where the passes ended, end = median\n"
                    "end - intended end at EndPos - 0.03; breaks = other jumps inside the passes, or the\n"
                    "region entered twice on the way in;\n"
                    "dropouts = output underruns inside the passes, count (longest silence ms))\n\n");
        std::printf("%-12s %-32s %-14s %6s %14s %8s %8s %8s %6s %9s\n", "output", "case", "subject", "passes",
                    "landing", "gap", "spread", "end", "breaks", "dropouts");
        for (const auto &r : loops) {
            if (!r.f.ran || r.f.passes == 0) {
                std::printf("%-12s %-32s %-14s %6s\n", r.latency.c_str(), r.caseName.c_str(), r.subject.c_str(),
                            r.f.ran ? "0" : "n/a");
            } else {
                char drop[32] = "0";
                if (r.f.dropouts) std::snprintf(drop, sizeof drop, "%d (%.0f)", r.f.dropouts, r.f.dropoutMax);
                std::printf("%-12s %-32s %-14s %6d %14s %8.2f %8.2f %8.2f %6d %9s\n", r.latency.c_str(),
                            r.caseName.c_str(), r.subject.c_str(), r.f.passes, range(r.f.landMin, r.f.landMax).c_str(),
                            r.f.gapMax, r.f.endSpread, r.f.endErr, r.f.otherBreaks, drop);
            }
            if (r.subject == "Velmora")
                met = met && r.f.ran && r.f.passes >= 5 && std::fabs(r.f.landMin) <= 1 && std::fabs(r.f.landMax) <= 1 &&
                      r.f.gapMax <= 1 && r.f.endSpread <= 1 && r.f.otherBreaks == 0;
        }
        std::printf("\nSingle seeks while playing (ms; old audio on = how long the audio from before the\n"
                    "command was still heard after it, from the position the player reported then)\n\n");
        std::printf("%-12s %-26s %6s %14s %8s %7s %14s\n", "output", "subject", "seeks", "landing", "gap", "missed",
                    "old audio on");
        for (const auto &r : seeks) {
            if (r.f.n == 0) {
                std::printf("%-12s %-26s %6s %14s %8s %7d\n", r.latency.c_str(), r.subject.c_str(), "n/a", "", "", r.f.missed);
            } else {
                std::printf("%-12s %-26s %6d %14s %8.2f %7d %14s\n", r.latency.c_str(), r.subject.c_str(), r.f.n,
                            range(r.f.landMin, r.f.landMax).c_str(), r.f.gapMax, r.f.missed,
                            r.f.hasReaction ? range(r.f.reactMin, r.f.reactMax).c_str() : "");
            }
            if (r.subject.rfind("Velmora ", 0) == 0)   // F5, F7 and Ctrl+F7 alike
                met = met && r.f.n > 0 && r.f.missed == 0 && r.f.landMax <= 5 && r.f.landMin >= -1 && r.f.gapMax <= 5;
        }
    }
    if (runPause) {
        std::printf("\nPause and go on (F4 twice) while playing (ms; off = first frame heard after the pause -\n"
                    "the frame after the last one heard before it: 0 = on the very sample, > 0 skipped,\n"
                    "< 0 heard twice; hold = the silence between, of holds of at most %.0f and %.0f ms asked for;\n"
                    "a go-on not heard before the next pause merges two holds into one. At the default latency\n"
                    "nothing else plays on the sink while the output is closed: this test sink, idle, renders up\n"
                    "to 2 s ahead, and any stream opened on it is heard that late (mpv's own player too), so\n"
                    "there the sound's return after a closed output is shown but not timed)\n\n",
                    kLongestHeldMs[0], kLongestHeldMs[1]);
        std::printf("%-12s %-26s %6s %14s %18s\n", "output", "subject", "pauses", "off", "hold");
        for (const auto &r : resumes) {
            const std::pair<const char *, const ResumeFigures *> rows[] = {
                {"Velmora F4, output kept", &r.shortHolds}, {"Velmora F4, output closed", &r.longHolds}};
            for (const auto &[name, f] : rows)
                std::printf("%-12s %-26s %6d %14s %18s\n", r.latency.c_str(), name, f->n,
                            f->n ? range(f->offMin, f->offMax).c_str() : "n/a",
                            f->n ? range(f->holdMin, f->holdMax).c_str() : "");
            // With the output kept, on the very sample; closed, nothing skipped, and no more heard
            // again than the output had still to play at the pause. Either way each pause is heard
            // as its own, its sound back soon after the key.
            met = met && r.ran && r.shortHolds.n == 2 && std::fabs(r.shortHolds.offMin) <= 1 &&
                  std::fabs(r.shortHolds.offMax) <= 1 && r.longHolds.n >= 1 && r.longHolds.offMax <= 1 &&
                  r.longHolds.offMin >= -400 && r.shortHolds.holdMax <= kLongestHeldMs[0] + kGoOnWithinMs;
            if (r.sinkRunning)
                met = met && r.longHolds.n == 2 && r.longHolds.holdMax <= kLongestHeldMs[1] + kGoOnWithinMs;
        }
    }
    if (runNormal || runPause) {
        std::printf("\nframes that were neither silence nor media (must be 0 for bit-exact decoding): %ld\n", badTotal);
        std::printf("Velmora within targets (loops: landing, gap, spread <= 1 ms over >= 5 passes; "
                    "seeks: <= 5 ms late, <= 5 ms silence; pauses: going on within 1 ms of where the sound stopped,\n"
                    "after the output was closed nothing skipped and <= 400 ms heard again; the sound back within\n"
                    "%.0f ms of going on): %s\n",
                    kGoOnWithinMs, met ? "yes" : "NO");
    }

    if (runSpeed) {
        std::printf("\nAnother speed: region 5.000-6.970 s of a 30 s 440 Hz tone, sink's default latency (ms;\n"
                    "pass = each pass's length heard, error = its largest distance from the media length / speed,\n"
                    "start/end = how far from the start and end points each pass began and ended in the media,\n"
                    "silence = longest silence at a seam, fade = until the tone is back at 90 %% after a seam,\n"
                    "pitch = the tone's frequency heard, Hz)\n\n");
        std::printf("%-6s %-18s %6s %18s %7s %7s %7s %8s %6s %16s\n", "speed", "subject", "passes", "pass", "error",
                    "start", "end", "silence", "fade", "pitch");
        bool speedMet = true;
        for (const auto &r : speeds) {
            if (!r.f.ran || r.f.passes == 0) {
                std::printf("%-6.2f %-18s %6s\n", r.speed, r.subject.c_str(), r.f.ran ? "0" : "n/a");
            } else {
                char pitch[48];
                std::snprintf(pitch, sizeof pitch, "%.2f..%.2f", r.f.pitchMin, r.f.pitchMax);
                std::printf("%-6.2f %-18s %6d %18s %7.2f %7.2f %7.2f %8.2f %6.0f %16s\n", r.speed, r.subject.c_str(),
                            r.f.passes, range(r.f.lenMin, r.f.lenMax).c_str(), r.f.lenErrMax, r.f.startErrMax,
                            r.f.endErrMax, r.f.silenceMax, r.f.fadeMax, pitch);
            }
            if (r.subject == "Velmora")
                speedMet = speedMet && r.f.ran && r.f.passes >= 3 && r.f.lenErrMax <= 5 && r.f.silenceMax <= 1 &&
                           r.f.startErrMax <= kWander && r.f.endErrMax <= kWander &&
                           std::fabs(r.f.pitchMin / kTone - 1) <= 0.01 && std::fabs(r.f.pitchMax / kTone - 1) <= 0.01;
        }
        std::printf("Velmora within targets (each pass within 5 ms of media length / speed, no silence over 1 ms\n"
                    "at a seam, pitch within 1 %%, start and end within %.0f ms of the points, over >= 3 passes): %s\n",
                    kWander, speedMet ? "yes" : "NO");
        met = met && speedMet;
    }
    if (runStalls) met = printStallTables(stalls) && met;
    cleanupAll();
    return met ? 0 : 1;
}
