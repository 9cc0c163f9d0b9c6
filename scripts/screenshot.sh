#!/usr/bin/env bash
# Takes docs/screenshot-main.png: starts the built program on a virtual display, waits until
# its window is mapped, captures the window and ends the program.
# Usage: scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
BIN="$BUILD/velmora"
OUT=${OUT:-docs/screenshot-main.png}
[ -x "$BIN" ] || { echo "screenshot: $BIN not built (run make first)" >&2; exit 1; }
mkdir -p "$(dirname "$OUT")"

# A copy in a folder of its own: the program keeps Settings.set beside itself, so the picture
# shows the first-run window whatever settings the build folder holds.
RUNDIR=$(mktemp -d)
trap 'rm -rf "$RUNDIR"' EXIT
cp "$BIN" "$RUNDIR/velmora"

export RUNDIR OUT_ABS="$(pwd)/$OUT"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  # A window manager, so that the window has its frame and title as on a desktop.
  if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & fi
  "$RUNDIR/velmora" >"$RUNDIR/log" 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 1 200); do   # up to 20 s
    kill -0 "$pid" 2>/dev/null || { echo "screenshot: the program ended early" >&2; cat "$RUNDIR/log" >&2; exit 1; }
    win=$(xwininfo -root -tree 2>/dev/null | awk "/\"Velmora\": \\(\"velmora/ {print \$1; exit}")
    if [ -n "$win" ] && xwininfo -id "$win" 2>/dev/null | grep -q "IsViewable"; then break; fi
    win=""
    sleep 0.1
  done
  [ -n "$win" ] || { echo "screenshot: no window appeared" >&2; kill "$pid"; exit 1; }
  # Mapped is not yet painted: give the first frames a moment.
  sleep 1
  import -frame -window "$win" "$OUT_ABS"
  status=$?
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit $status
'
echo "screenshot: $OUT"
