#!/usr/bin/env bash
# The peer players and tools the benchmarks compare against. Only `make bench` needs them; the
# program and its tests never do.
set -euo pipefail
exec bash "$(dirname "$0")/deps.sh" celluloid smplayer mpv python3 pulseaudio-utils openbox wdiff
