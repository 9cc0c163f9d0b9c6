#!/usr/bin/env bash
# The peer players and tools the benchmarks compare against. Only `make bench` needs them; the
# program and its tests never do.
set -euo pipefail
bash "$(dirname "$0")/deps.sh"
PKGS=(celluloid smplayer mpv python3 pulseaudio-utils openbox)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing for the benchmarks: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
