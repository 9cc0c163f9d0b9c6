#!/usr/bin/env bash
# The peer players and tools the benchmarks compare against. Only `make bench` needs them; the
# program and its tests never do.
set -euo pipefail
# pipewire, wireplumber and pipewire-pulse: the loop benchmark runs its stall table on a PipeWire
# server of its own too, the sound server of a Debian 12 desktop.
exec bash "$(dirname "$0")/deps.sh" celluloid smplayer mpv python3 pulseaudio-utils openbox wdiff \
  pipewire pipewire-bin wireplumber pipewire-pulse
