#!/usr/bin/env bash
# Runs every benchmark in turn; each prints its own table and fails when it misses its target.
set -u
build=${1:-build}
status=0
for b in "$build"/bench/*; do
  # Programs only: the folder also holds CMake's own folders and the benchmarks' data.
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" || status=1
done
# The whole-process comparisons with the desktop players, on a display and a sound server of
# their own.
for s in "$(dirname "$0")"/*.py; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s" .py)"
  python3 "$s" "$build" || status=1
done
exit $status
