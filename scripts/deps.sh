#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Quick when everything is already there: dpkg is asked first, apt only for what is missing.
# Packages given as arguments are installed too (scripts/deps-bench.sh adds the benchmarks' peers).
set -euo pipefail
PKGS=(
  cmake g++ make pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libmpv-dev mpv libuchardet-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  qt6-translations-l10n locales shared-mime-info
  libgtest-dev libgmock-dev
  fonts-wqy-microhei fonts-liberation2 fonts-dejavu-core
  xvfb xauth imagemagick x11-utils openbox
  ffmpeg sox
  poppler-utils
  dpkg-dev desktop-file-utils appstream
  espeak-ng librsvg2-bin xdotool pulseaudio pulseaudio-utils debootstrap
)
PKGS+=("$@")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
fi
# A locale with a decimal comma, so the tests that write numbers check them under one too.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
