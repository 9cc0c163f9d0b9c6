#!/usr/bin/env bash
# Checks that the Debian package installs and starts on a fresh Debian 12, not only on this
# development machine where every library is present already:
#   a minimal bookworm system is made with debootstrap (kept as $FRESH_DIR/base.tar for later runs),
#   the package is installed in it with apt (Recommends included, as apt does by default),
#   the launcher's command is started there as an ordinary user on a virtual display of the host,
#   a screenshot is taken, the window is closed as a user would, and the package is purged again.
# Usage (as root): scripts/check-package-fresh.sh [path/to/velmora_*.deb]
# SHOT=/path.png chooses where the screenshot goes (default /tmp/pkgshot-fresh.png).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xwindow.sh
deb=${1:-$(ls -t build-pkg/velmora_*.deb 2>/dev/null | head -1)}
[ -f "$deb" ] || { echo "check-package-fresh: no package (make package)"; exit 1; }
deb=$(realpath "$deb")
SHOT=${SHOT:-/tmp/pkgshot-fresh.png}
FRESH_DIR=${FRESH_DIR:-/var/tmp/velmora-fresh}
MIRROR=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "check-package-fresh: run as root (debootstrap, chroot)"; exit 1; }
for t in debootstrap Xvfb xdotool import python3; do
  command -v "$t" >/dev/null || { echo "check-package-fresh: $t missing (bash scripts/deps.sh)"; exit 1; }
done

mkdir -p "$FRESH_DIR"
if [ ! -f "$FRESH_DIR/base.tar" ]; then
  echo "== making a minimal bookworm system (once; kept in $FRESH_DIR/base.tar)"
  rm -rf --one-file-system "$FRESH_DIR/base-root"
  debootstrap --variant=minbase bookworm "$FRESH_DIR/base-root" "$MIRROR" >"$FRESH_DIR/debootstrap.log" 2>&1 \
    || { tail -20 "$FRESH_DIR/debootstrap.log"; exit 1; }
  tar -C "$FRESH_DIR/base-root" -cf "$FRESH_DIR/base.tar.part" .
  mv "$FRESH_DIR/base.tar.part" "$FRESH_DIR/base.tar"
  rm -rf --one-file-system "$FRESH_DIR/base-root"
fi

fail=0
bad() { echo "FAIL: $*"; fail=1; }
root=$(mktemp -d "$FRESH_DIR/root.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  mountpoint -q "$root/proc" && umount "$root/proc"
  # Only a tree with nothing mounted in it is removed; --one-file-system guards the host besides.
  if ! grep -q " $root/" /proc/mounts; then rm -rf --one-file-system "$root"; else echo "left $root (still mounted)"; fi
}
trap cleanup EXIT
tar -C "$root" -xf "$FRESH_DIR/base.tar"
mount -t proc proc "$root/proc"       # Qt finds its own folder through /proc/self/exe
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

echo "== install in a fresh bookworm ($(wc -l < <(in_root dpkg-query -W -f='${Package}\n')) packages before)"
in_root apt-get update -q >"$root/tmp/apt-update.log" 2>&1 || { tail "$root/tmp/apt-update.log"; bad "apt-get update"; exit 1; }
if ! in_root apt-get install -y -q "/tmp/$(basename "$deb")" >"$root/tmp/apt-install.log" 2>&1; then
  tail -20 "$root/tmp/apt-install.log"; bad "apt-get install"; exit 1
fi
echo "apt: $(grep -E '^[0-9]+ upgraded' "$root/tmp/apt-install.log")"
in_root dpkg -L velmora >"$root/tmp/files"
echo "CJK font brought in: $(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' fonts-wqy-microhei fonts-noto-cjk 2>/dev/null | awk '/^ii/ {printf "%s %s ", $2, $3}')"

echo "== run the launcher's command as an ordinary user"
cmd=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/velmora.desktop")
echo "Exec=$cmd"
# The chroot reaches the display through its abstract socket (same network namespace), so no
# folder of the host is mounted into it.
start_display 200 249 /dev/null
mkdir -p "$root/tmp/home" "$root/tmp/run"
chown 65534:65534 "$root/tmp/home" "$root/tmp/run"
chmod 700 "$root/tmp/run"
chroot "$root" setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i DISPLAY="$disp" HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run PATH=/usr/bin:/bin \
  sh -c "cd / && exec $cmd" >"$root/tmp/run.log" 2>&1 &
app=$!
wait_for_window "$app"
if [ -z "$win" ]; then
  bad "no window appeared"; cat "$root/tmp/run.log"
  kill "$app" 2>/dev/null || true
else
  sleep 1.5
  echo "window: '$(xdotool getwindowname "$win")' $(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
  import -window root "$SHOT"
  echo "screenshot: $SHOT"
  close_window "$win" "$app"
  if kill -0 "$app" 2>/dev/null; then bad "still running 10 s after its window was closed"; kill "$app"; fi
  if wait "$app"; then echo "closed, exit status 0"; else bad "exit status $?"; fi
  [ -s "$root/tmp/run.log" ] && { echo "its output:"; sed 's/^/  /' "$root/tmp/run.log"; }
fi
echo "files the program left in the user's home:"
find "$root/tmp/home" -type f -printf '  ~/%P\n'
[ -e "$root/usr/bin/Settings.set" ] && bad "a Settings.set in /usr/bin"

echo "== remove --purge"
in_root apt-get remove --purge -y -q velmora >"$root/tmp/apt-remove.log" 2>&1 || bad "apt-get remove --purge"
left=0
while IFS= read -r p; do
  [ "$p" = "/." ] && continue
  if [ -e "$root$p" ] && [ ! -d "$root$p" ]; then bad "left behind: $p"; left=1; fi
  if [ -d "$root$p" ] && ! in_root dpkg -S "$p" >/dev/null 2>&1; then bad "left behind, owned by no package: $p/"; left=1; fi
done <"$root/tmp/files"
[ "$left" -eq 0 ] && echo "none of the $(wc -l <"$root/tmp/files") paths is left, but folders other packages own too"

[ "$fail" -eq 0 ] && echo "check-package-fresh: all good" || echo "check-package-fresh: FAILED"
exit "$fail"
