#!/usr/bin/env python3
"""CPU, wakeups, start time and memory of this program beside the desktop players a learner
would pick instead, in one run, on the same file and the same sound server.

Every player runs with its window shown on a private Xvfb display and its sound going to a
private PulseAudio daemon with a null sink (what a desktop does, without a sound card). Each
measurement: start the player on a 120 s mp3, wait until its stream reaches the sound server,
let it settle, then read the CPU time of the process and its children over a window.

    cpu_peers.py BUILD_DIR [--rounds N] [--window S]

Rows: Velmora playing (looping the default region), Velmora paused (F4) within the hold (its
output stream kept open, fed with silence, so that going on starts on the very sample) and once the
hold has lasted long enough for the player to close its output stream (QUIET_AFTER), Celluloid,
SMPlayer, mpv's command line. Then start to window shown and peak memory (at start, and while playing an
hour-long mp3) for Velmora and Celluloid. Exits 1 when a target is missed:
  paused, once the output is closed, <= 1 ms CPU per second and < 2 main-thread wakeups per
  second (within the hold the figure is printed, with no target);
  playing <= 1.0x Celluloid's median;
  start time and peak memory no worse than before (76 MiB at start, 93 MiB playing).
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLK = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")
# Velmora's figures before the monitor learnt to rest (MiB), which this must not exceed.
BEFORE_START_MIB = 76
BEFORE_PLAYING_MIB = 93
QUIET_AFTER = 31   # s: the player closes its output after a hold of 30 s (MpvPlayer::kCloseOutputAfterMs)


def wait_for(secs, fn, step=0.05):
    end = time.monotonic() + secs
    while time.monotonic() < end:
        try:
            v = fn()
            if v:
                return v
        except Exception:
            pass
        time.sleep(step)
    return None


def tree(pid):
    """pid and every live descendant."""
    kids = {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open(f"/proc/{d}/stat") as f:
                s = f.read()
            ppid = int(s[s.rindex(")") + 2:].split()[1])
            kids.setdefault(ppid, []).append(int(d))
        except (OSError, ValueError):
            pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(kids.get(p, []))
    return out


def cpu_ticks(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                s = f.read()
            fields = s[s.rindex(")") + 2:].split()
            # utime, stime, and the children's that have ended and been waited for
            total += sum(int(x) for x in fields[11:15])
        except (OSError, ValueError):
            pass
    return total


def switches(pid):
    """Context switches of the main thread: each one a wakeup or a preemption."""
    n = 0
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                n += int(line.split()[1])
    return n


def peak_mib(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024.0


def streams():
    r = subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True, text=True)
    return [l for l in r.stdout.splitlines() if l.strip()]


def windows_of(pid):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                       capture_output=True, text=True)
    return r.stdout.split()


class Session:
    """A private display and sound server, torn down at the end."""

    def __init__(self, tmp):
        self.tmp = tmp
        self.procs = []
        env = dict(os.environ)
        run = os.path.join(tmp, "run")
        home = os.path.join(tmp, "home")
        os.makedirs(run, mode=0o700)
        os.makedirs(home)
        env.update(HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_STATE_HOME=os.path.join(home, ".state"), NO_AT_BRIDGE="1")
        for k in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(k, None)
        disp = next(f":{n}" for n in range(150, 250)
                    if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"))
        env["DISPLAY"] = disp
        self.env = env
        os.environ.update(env)
        self.spawn(["Xvfb", disp, "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"])
        if not wait_for(10, lambda: subprocess.run(["xdotool", "getmouselocation"],
                                                   capture_output=True).returncode == 0):
            sys.exit("cpu_peers: Xvfb did not start")
        # A window manager, as on a desktop: it frames the windows and gives them the focus.
        self.spawn(["openbox"])
        self.pulse = None

    def spawn(self, cmd, **kw):
        p = subprocess.Popen(cmd, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def fresh_pulse(self):
        """Each measurement gets a fresh daemon, so no stream or module of the last one stays."""
        if self.pulse:
            self.stop(self.pulse)
        self.pulse = self.spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                 "--disable-shm=true", "--load=module-native-protocol-unix",
                                 "--load=module-null-sink sink_name=bench",
                                 "--load=module-always-sink"])
        sock = os.path.join(self.env["XDG_RUNTIME_DIR"], "pulse", "native")
        if not wait_for(10, lambda: os.path.exists(sock) and
                        subprocess.run(["pactl", "info"], capture_output=True).returncode == 0):
            sys.exit("cpu_peers: no sound server")
        subprocess.run(["pactl", "set-default-sink", "bench"], capture_output=True)

    @staticmethod
    def stop(p):
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()

    def close(self):
        for p in reversed(self.procs):
            self.stop(p)


def open_in_velmora(pid, path):
    """Ctrl+O, the path typed into the file dialog, Enter: as a user opens a file."""
    win = wait_for(20, lambda: windows_of(pid))
    if not win:
        return False
    main = win[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", main], capture_output=True)
    n = len(windows_of(pid))
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+o"])
    if not wait_for(5, lambda: len(windows_of(pid)) > n):
        return False
    time.sleep(0.5)
    subprocess.run(["xdotool", "type", "--delay", "10", path])
    time.sleep(0.5)
    # The name box's completion list takes the first Enter when it is up; a second one accepts.
    subprocess.run(["xdotool", "key", "Escape"])
    time.sleep(0.2)
    if len(windows_of(pid)) <= n:
        # Escape closed the dialog itself: the list was not up. Open it again.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+o"])
        wait_for(5, lambda: len(windows_of(pid)) > n)
        time.sleep(0.5)
        subprocess.run(["xdotool", "type", "--delay", "10", path])
    subprocess.run(["xdotool", "key", "Return"])
    return wait_for(10, lambda: os.path.basename(path) in subprocess.run(
        ["xdotool", "getwindowname", main], capture_output=True, text=True).stdout) is not None


def players(build, tmp):
    app = os.path.join(tmp, "app")
    os.makedirs(app, exist_ok=True)
    shutil.copy(os.path.join(build, "velmora"), os.path.join(app, "velmora"))
    velmora = [os.path.join(app, "velmora")]
    return {
        "velmora": velmora,
        "celluloid": ["celluloid", "--new-window", "--mpv-options=--loop-file=inf"],
        "smplayer": ["smplayer", "-no-close-at-end"],
        "mpv": ["mpv", "--no-video", "--no-terminal", "--loop-file=inf", "--ao=pulse"],
    }


def measure(sess, cmd, media, kind, settle, window):
    """One measurement: ms CPU per second of playback and main-thread switches per second."""
    sess.fresh_pulse()
    velmora = kind.startswith("velmora")
    p = sess.spawn(cmd if velmora else cmd + [media])
    try:
        if velmora:
            if not open_in_velmora(p.pid, media):
                return None
        if not wait_for(20, streams):
            return None
        if kind in ("velmora-paused", "velmora-holding"):
            time.sleep(1)
            subprocess.run(["xdotool", "key", "F4"])
        if kind == "velmora-paused":
            # Shorter holds keep the output stream open, fed with silence, so that going on
            # starts on the very sample the sound stopped on.
            time.sleep(QUIET_AFTER)
        time.sleep(settle)
        if kind == "velmora-holding":
            # The whole window within the hold, however long a window was asked for.
            window = min(window, QUIET_AFTER - 3 - settle)
        c0, w0, t0 = cpu_ticks(p.pid), switches(p.pid), time.monotonic()
        time.sleep(window)
        c1, w1, t1 = cpu_ticks(p.pid), switches(p.pid), time.monotonic()
        if p.poll() is not None:
            return None
        secs = t1 - t0
        return (c1 - c0) * 1000.0 / CLK / secs, (w1 - w0) / secs
    finally:
        sess.stop(p)


def start_and_memory(sess, cmd, media_hour, kind, settle):
    """Seconds from start to the window shown; peak MiB at start and while playing an hour."""
    sess.fresh_pulse()
    t0 = time.monotonic()
    p = sess.spawn(cmd)
    try:
        if not wait_for(30, lambda: windows_of(p.pid), step=0.01):
            return None
        shown = time.monotonic() - t0
        time.sleep(settle)
        at_start = peak_mib(p.pid)
    finally:
        sess.stop(p)
    sess.fresh_pulse()
    p = sess.spawn(cmd if kind == "velmora" else cmd + [media_hour])
    try:
        if kind == "velmora" and not open_in_velmora(p.pid, media_hour):
            return None
        if not wait_for(30, streams):
            return None
        time.sleep(15)
        playing = peak_mib(p.pid)
    finally:
        sess.stop(p)
    return shown, at_start, playing


def make_media(tmp, root):
    """A 120 s mp3 and an hour-long one, made from the sample lesson's speech."""
    sample = os.path.join(root, "samples", "morning.mp3")
    short = os.path.join(tmp, "lesson120.mp3")
    hour = os.path.join(tmp, "lesson3600.mp3")
    for out, secs in ((short, 120), (hour, 3600)):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-stream_loop", "-1", "-i", sample, "-t", str(secs),
                        "-c:a", "libmp3lame", "-b:a", "64k", out], check=True)
    return short, hour


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--rounds", type=int, default=int(os.environ.get("CPU_PEERS_ROUNDS", "3")))
    ap.add_argument("--window", type=float, default=float(os.environ.get("CPU_PEERS_WINDOW", "15")))
    ap.add_argument("--settle", type=float, default=3.0)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for tool in ("Xvfb", "xdotool", "pulseaudio", "pactl", "ffmpeg", "openbox", "celluloid", "smplayer", "mpv"):
        if not shutil.which(tool):
            sys.exit(f"cpu_peers: {tool} missing (bash scripts/deps-bench.sh)")

    tmp = tempfile.mkdtemp(prefix="cpu_peers.")
    sess = Session(tmp)
    try:
        short, hour = make_media(tmp, root)
        cmds = players(build, tmp)
        rows = [("velmora", "velmora", "Velmora playing (looping)"),
                ("velmora-holding", "velmora", "Velmora paused, output kept"),
                ("velmora-paused", "velmora", "Velmora paused, output closed"),
                ("celluloid", "celluloid", "Celluloid (GTK + libmpv)"),
                ("smplayer", "smplayer", "SMPlayer (Qt, mpv child)"),
                ("mpv", "mpv", "mpv command line, no window")]
        cpu = {k: [] for k, _, _ in rows}
        wake = {k: [] for k, _, _ in rows}
        for r in range(a.rounds):
            for kind, prog, _ in rows:
                m = measure(sess, cmds[prog], short, kind, a.settle, a.window)
                if m is None:
                    print(f"  round {r + 1}: {kind} did not play", flush=True)
                    continue
                cpu[kind].append(m[0])
                wake[kind].append(m[1])
                print(f"  round {r + 1}: {kind:15s} {m[0]:7.1f} ms/s  {m[1]:7.1f} main-thread wakeups/s",
                      flush=True)
        med = {k: statistics.median(v) if v else float("nan") for k, v in cpu.items()}
        wmed = {k: statistics.median(v) if v else float("nan") for k, v in wake.items()}
        print(f"\nCPU per second of playback, medians of {a.rounds} rounds, {a.window:g} s windows "
              f"after {a.settle:g} s of settling (process and children)")
        print(f"{'player':32s} {'ms CPU/s':>9s} {'wakeups/s':>10s} {'vs Celluloid':>13s} "
              f"{'vs SMPlayer':>12s} {'vs mpv':>8s}")
        for kind, _, label in rows:
            def ratio(peer):
                return med[kind] / med[peer] if med[peer] > 0 else float("nan")
            print(f"{label:32s} {med[kind]:9.2f} {wmed[kind]:10.1f} {ratio('celluloid'):12.2f}x "
                  f"{ratio('smplayer'):11.2f}x {ratio('mpv'):7.2f}x")

        print("\nStart to window shown, peak memory (process and children)")
        print(f"{'player':12s} {'start s':>8s} {'MiB at start':>13s} {'MiB playing 1 h mp3':>20s}")
        mem = {}
        for prog in ("velmora", "celluloid"):
            m = start_and_memory(sess, cmds[prog], hour, prog, 2.0)
            mem[prog] = m
            if m is None:
                print(f"{prog:12s} did not start or play")
            else:
                print(f"{prog:12s} {m[0]:8.2f} {m[1]:13.1f} {m[2]:20.1f}")

        ok = True
        def check(cond, what):
            nonlocal ok
            print(f"  {'ok  ' if cond else 'MISS'} {what}")
            ok = ok and cond
        print("\nTargets")
        print(f"  info paused within the hold (output kept open for an exact going on): "
              f"{med['velmora-holding']:.2f} ms CPU/s, {wmed['velmora-holding']:.2f} main-thread wakeups/s")
        check(med["velmora-paused"] <= 1.0, f"paused: {med['velmora-paused']:.2f} ms CPU/s <= 1")
        check(wmed["velmora-paused"] < 2.0, f"paused: {wmed['velmora-paused']:.2f} main-thread wakeups/s < 2")
        check(med["velmora"] <= med["celluloid"],
              f"playing: {med['velmora']:.1f} ms/s <= Celluloid's {med['celluloid']:.1f} ms/s")
        vm = mem.get("velmora")
        check(vm is not None and vm[1] <= BEFORE_START_MIB,
              f"peak memory at start <= {BEFORE_START_MIB} MiB")
        check(vm is not None and vm[2] <= BEFORE_PLAYING_MIB,
              f"peak memory playing an hour-long mp3 <= {BEFORE_PLAYING_MIB} MiB")
        cm = mem.get("celluloid")
        if vm and cm:
            check(vm[0] <= max(cm[0], 1.0), f"start to window {vm[0]:.2f} s, Celluloid {cm[0]:.2f} s")
        return 0 if ok else 1
    finally:
        sess.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
