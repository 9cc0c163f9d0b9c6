#!/usr/bin/env bash
# Takes the README's screenshots of the built program, headless:
#   docs/screenshot-main.png      the main window as it starts
#   docs/screenshot-sample.png   the sample lesson open and playing, with its second sentence as the
#                             repeat region (set with F2 and F3 as a user would)
#   docs/screenshot-sentences.png the sample lesson's waveform in the region bar, a tick at each
#                             sentence found, after F11 and F9 twice: its second sentence loops
#   docs/screenshot-list.png     the sample lesson beside its sentence list (Ctrl+T), the second line
#                             highlighted as the one being heard
#   docs/screenshot-about.png    the about box (关于 → 关于....)
#   docs/screenshot-check.png    dictation mode (Ctrl+D) on the sample lesson, a dictation typed with
#                             a few mistakes, and F10's window 批改结果
# Usage: scripts/readme-shots.sh [build-dir]     (default: build; run `make build` first)
# SHOTS_DISPLAYS=FIRST-LAST picks the virtual display's number among those (default 90-140);
# SHOTS_BEFORE=file.png also keeps the window as it is just before the F-keys of the sentence shot.
# The program takes no arguments, so the second shot is driven through its own keys with xdotool:
# Ctrl+O, the path typed into the file dialog, Enter, then F2 and F3 at the sentence's edges.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-build}
[ -x "$BUILD/velmora" ] || { echo "readme-shots: $BUILD/velmora not built (make build)"; exit 1; }
for t in Xvfb xdotool import pulseaudio parec python3; do
  command -v "$t" >/dev/null || { echo "readme-shots: $t missing (bash scripts/deps.sh)"; exit 1; }
done
mkdir -p docs

# A scratch place: the program runs from a copy in its own folder, so the shots start from the
# default window (no Settings.set of a developer's) and nothing is written into the build tree.
# HOME and the runtime folder point there too, so Qt's dialog state and the sound server stay private.
tmp=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/app" "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
cp "$BUILD/velmora" "$tmp/app/velmora"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run"
unset XDG_CONFIG_HOME WAYLAND_DISPLAY

# Polls a command until it succeeds or the deadline (seconds) passes.
wait_for() {
  local secs=$1; shift
  local end=$((SECONDS + secs))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

# A display of our own.
disp=
range=${SHOTS_DISPLAYS:-90-140}
for n in $(seq "${range%-*}" "${range#*-}"); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { disp=":$n"; break; }
done
[ -n "$disp" ] || { echo "readme-shots: no free display number"; exit 1; }
Xvfb "$disp" -noreset -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$disp
wait_for 10 xdotool getmouselocation || { echo "readme-shots: Xvfb did not start"; exit 1; }

# A silent sound card: a private PulseAudio with a null sink, which plays in real time, so the
# sample is heard (by nobody) at its own pace and the region can be set by the clock.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=true \
  --load="module-native-protocol-unix" --load="module-null-sink sink_name=shots" \
  >"$tmp/pulse.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/pulse/native" || echo "readme-shots: no sound server; playback may not start"

"$tmp/app/velmora" >"$tmp/velmora.log" 2>&1 &
app=$!
pids+=("$app")
win=
find_main() { win=$(xdotool search --onlyvisible --pid "$app" --name '^Velmora' 2>/dev/null | head -1); [ -n "$win" ]; }
wait_for 20 find_main || { echo "readme-shots: the main window did not appear"; cat "$tmp/velmora.log"; exit 1; }
xdotool windowfocus --sync "$win"
sleep 1   # let the first paint and the first ticks of the status line happen
import -window "$win" docs/screenshot-main.png
echo "readme-shots: docs/screenshot-main.png"

# ---- second shot: the sample lesson playing with a region set --------------------------------
sample="$ROOT/samples/morning.mp3"
nwin() { { xdotool search --onlyvisible --pid "$app" 2>/dev/null || true; } | wc -l; }
before=$(nwin)
xdotool key --clearmodifiers ctrl+o
dialog_open() { [ "$(nwin)" -gt "$before" ]; }
if ! wait_for 5 dialog_open; then
  echo "readme-shots: Ctrl+O opened no file dialog; docs/screenshot-sample.png not taken"
  exit 0
fi
sleep 0.5
# The dialog's name box has the focus; a full path in it opens that file. Typing a path pops up
# the name box's completion list, which (with no window manager) would outlive the dialog and keep
# the keyboard: close it with Esc first, then Enter accepts the dialog.
dialogs=$(nwin)
xdotool type --delay 20 "$sample"
completer_up() { [ "$(nwin)" -gt "$dialogs" ]; }
completer_gone() { [ "$(nwin)" -le "$dialogs" ]; }
if wait_for 2 completer_up; then
  xdotool key Escape
  wait_for 2 completer_gone || true
fi
xdotool key Return
loaded() { xdotool getwindowname "$win" | grep -qF "morning.mp3"; }
if ! wait_for 10 loaded; then
  echo "readme-shots: the sample did not load (caption: $(xdotool getwindowname "$win")); docs/screenshot-sample.png not taken"
  exit 0
fi
xdotool windowfocus --sync "$win"
# F2 and F3 go in the pauses around the second sentence. The pauses are heard, not timed: the
# sound reaching the silent sound card is watched, and a key is pressed once a pause has lasted
# 0.35 s. The sample's sentences are 0.7 s apart and have no pause within of more than 0.25 s
# (scripts/make-sample.sh), so the first such pause ends sentence one and the second ends
# sentence two, and each key lands inside its pause.
python3 - <<'PY' || { echo "readme-shots: the sample's pauses were not heard; docs/screenshot-sample.png not taken"; exit 1; }
import array, subprocess, sys
rec = subprocess.Popen(["parec", "-d", "shots.monitor", "--format=s16le", "--rate=8000",
                        "--channels=1", "--latency-msec=20"], stdout=subprocess.PIPE)
CHUNK = 160              # 20 ms at 8 kHz
QUIET = 8                # peak level of a silent chunk: the pauses are digital silence
PAUSE = 350 // 20        # chunks of silence that make a pause
keys = ["F2", "F3"]
speaking, silent, waited = False, 0, 0
try:
    while keys and waited < 60 * 50:          # give up after a minute of sound
        data = rec.stdout.read(CHUNK * 2)
        if len(data) < CHUNK * 2:
            break
        waited += 1
        peak = max(abs(v) for v in array.array("h", data))
        if peak >= QUIET:
            speaking, silent = True, 0
        elif speaking:
            silent += 1
            if silent >= PAUSE:
                speaking = False
                subprocess.run(["xdotool", "key", keys.pop(0)], check=True)
finally:
    rec.terminate()
sys.exit(1 if keys else 0)
PY
sleep 2.5   # into the second pass of the loop, so the status line shows it playing inside the region
import -window "$win" docs/screenshot-sample.png
echo "readme-shots: docs/screenshot-sample.png (caption: $(xdotool getwindowname "$win"))"

# The sentences: the region cleared (F11), then F9 twice loops the second sentence the analysis
# found; a moment later it plays inside it.
xdotool windowfocus --sync "$win"
xdotool key F11
sleep 0.5
[ -n "${SHOTS_BEFORE:-}" ] && import -window "$win" "$SHOTS_BEFORE"
xdotool key F9
sleep 0.3
xdotool key F9
sleep 1.5
import -window "$win" docs/screenshot-sentences.png
echo "readme-shots: docs/screenshot-sentences.png"

# The sentence list (Ctrl+T) beside the main window, the looping second line highlighted. With no
# window manager the list opens over the main window: it is moved to its right, made as tall, and
# the two are taken together from the screen.
xdotool windowfocus --sync "$win"
shown_before=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | sort || true)
xdotool key --clearmodifiers ctrl+t
# The list's title is Chinese, which xdotool's name search does not match reliably: the list is
# the window of the program's that was not there before.
new_window() {
  lwin=$(comm -13 <(echo "$shown_before") <(xdotool search --onlyvisible --pid "$app" 2>/dev/null | sort) | head -1)
  [ -n "$lwin" ]
}
if wait_for 5 new_window; then
  eval "$(xdotool getwindowgeometry --shell "$win")"
  mx=$X my=$Y mw=$WIDTH mh=$HEIGHT
  xdotool windowsize --sync "$lwin" 520 "$mh" windowmove --sync "$lwin" $((mx + mw)) "$my"
  sleep 1.5
  import -window root -crop "$((mw + 520))x${mh}+${mx}+${my}" +repage docs/screenshot-list.png
  echo "readme-shots: docs/screenshot-list.png"
  xdotool windowunmap "$lwin" || true
else
  echo "readme-shots: Ctrl+T opened no sentence list; docs/screenshot-list.png not taken"
fi

# The about box: Alt+A opens the About menu, B its first entry.
xdotool windowfocus --sync "$win"
abouts=$(nwin)
xdotool key --clearmodifiers alt+a
sleep 0.5
xdotool key b
about_up() { xdotool search --name '^关于\.\.\.$' >/dev/null 2>&1; }
if wait_for 5 about_up; then
  sleep 0.5
  import -window "$(xdotool search --name '^关于\.\.\.$' | head -1)" docs/screenshot-about.png
  echo "readme-shots: docs/screenshot-about.png"
else
  echo "readme-shots: the about box did not open; docs/screenshot-about.png not taken"
fi

# Dictation mode: the about box closed, Ctrl+D keeps the transcript out of the pane (the pane is
# bound to the learner's own morning.听写.txt, which is not saved here), a dictation with a few
# mistakes typed, and F10 checks it.
about=$(xdotool search --name '^关于\.\.\.$' 2>/dev/null | head -1 || true)
[ -n "$about" ] && xdotool windowclose "$about" 2>/dev/null || true
xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers ctrl+d
sleep 0.5
xdotool type --delay 15 "Every morning I wake up at half past 6, a few minute before my alarm clock rings. "
xdotool type --delay 15 "First I open the window and let some fresh air in the room. "
xdotool type --delay 15 "Then I make a cup of coffee and eat a slice of tost with honey. "
xdotool type --delay 15 "While I eat, I listen to the news. "
xdotool key F10
check_up() { xdotool search --onlyvisible --name '^批改结果$' >/dev/null 2>&1; }
if wait_for 5 check_up; then
  sleep 0.5
  import -window "$(xdotool search --onlyvisible --name '^批改结果$' | head -1)" docs/screenshot-check.png
  echo "readme-shots: docs/screenshot-check.png"
else
  echo "readme-shots: F10 opened no 批改结果; docs/screenshot-check.png not taken"
fi

# ---- the region bar zoomed in on a 24-minute lesson -------------------------------------------
# The sample played over and over for 24 minutes (made here) is opened in a fresh run of the
# program (the dictation above is no one's: its recovery copy goes). A click in the middle of the
# bar puts the start point at 12 minutes, F9 loops the next sentence from there, Ctrl+Up seven times
# zooms the bar in on it (some 11 seconds across, the sentences on either side in sight), and the
# end of the green region is dragged a little later.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
rm -rf "$HOME/.local/state/velmora"
long="$tmp/long/lesson-24min.mp3"
mkdir -p "$tmp/long"
ffmpeg -v error -stream_loop -1 -i "$sample" -t 1440 -ac 1 -b:a 32k "$long"
"$tmp/app/velmora" >"$tmp/velmora-long.log" 2>&1 &
app=$!
pids+=("$app")
wait_for 20 find_main || { echo "readme-shots: the main window did not appear again"; exit 1; }
xdotool windowfocus --sync "$win"
sleep 1
before=$(nwin)
xdotool key --clearmodifiers ctrl+o
wait_for 5 dialog_open || { echo "readme-shots: no file dialog for the long lesson"; exit 1; }
sleep 0.5
dialogs=$(nwin)
xdotool type --delay 20 "$long"
if wait_for 2 completer_up; then
  xdotool key Escape
  wait_for 2 completer_gone || true
fi
xdotool key Return
long_loaded() { xdotool getwindowname "$win" | grep -qF "lesson-24min.mp3"; }
wait_for 10 long_loaded || { echo "readme-shots: the long lesson did not load"; exit 1; }
xdotool windowfocus --sync "$win"

# The bar, found on the window's picture: the groove's dark top and bottom lines, 16 rows apart;
# the green marker, on its middle row.
grab() { import -window "$win" "$tmp/w.png"; }
bar_geometry() {
  python3 - "$tmp/w.png" <<'PY'
import subprocess, sys
png = sys.argv[1]
w, h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True, check=True).stdout.split())
def row(x, y, width, height):
    raw = subprocess.run(["convert", png, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]
dark = lambda p: abs(p[0] - 44) + abs(p[1] - 58) + abs(p[2] - 84) < 20
column = row(w // 3, 0, 1, h)
top = next(y for y in range(h - 15) if dark(column[y]) and dark(column[y + 15]))
line = row(0, top, w, 1)
xs = [x for x in range(w) if dark(line[x])]
mid = row(0, top + 8, w, 1)
green = [x for x in range(xs[0], xs[-1] + 1) if mid[x][1] > 190 and mid[x][0] < 160 and mid[x][2] < 190]
print(xs[0], top, xs[-1] - xs[0] + 1, green[0] if green else -1, green[-1] if green else -1)
PY
}
grab
read -r bx by bw _ _ < <(bar_geometry) || { echo "readme-shots: the region bar was not found"; exit 1; }
# The whole recording analysed: the waveform reaches the bar's last columns.
analysed() {
  grab
  convert "$tmp/w.png" -crop "12x10+$((bx + bw - 14))+$((by + 3))" +repage -depth 8 rgb:- | python3 -c '
import sys
raw = sys.stdin.buffer.read()
sys.exit(0 if any(sum(raw[i:i + 3]) < 450 for i in range(0, len(raw), 3)) else 1)'
}
wait_for 180 analysed || echo "readme-shots: the long lesson's analysis did not finish in time"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + bx + bw / 2)) $((Y + by + 8)) click 1
sleep 1
xdotool windowfocus --sync "$win"
xdotool key F9
sleep 0.5
for _ in $(seq 7); do xdotool key --clearmodifiers ctrl+Up; sleep 0.1; done
sleep 1
grab
read -r bx by bw gl gr < <(bar_geometry)
if [ "$gr" -gt 0 ]; then
  # The region's end taken by its edge and dragged 40 pixels later, in steps as a hand would.
  xdotool mousemove $((X + bx + gr + 1)) $((Y + by + 8)) mousedown 1
  for d in $(seq 4 4 40); do xdotool mousemove $((X + bx + gr + 1 + d)) $((Y + by + 8)); sleep 0.02; done
  xdotool mouseup 1
  xdotool mousemove $((X + bx + bw / 2)) $((Y + by + 60))
else
  echo "readme-shots: no marker seen on the zoomed bar; nothing dragged"
fi
sleep 1.5
import -window "$win" docs/screenshot-zoom.png
echo "readme-shots: docs/screenshot-zoom.png"
