#!/usr/bin/env bash
# Checks the Debian package end to end on this machine (as root; it installs and purges velmora):
#   1. the launcher and the AppStream file validate (desktop-file-validate, appstreamcli);
#   2. apt installs the package with its dependencies;
#   3. the launcher's command starts the program on a virtual display, run as an ordinary user
#      (uid 65534, with a home of its own): a screenshot is saved, the window is closed as a user
#      would close it, and the script reports where the settings file went;
#   4. apt-get remove --purge leaves none of the package's files behind.
# Usage: scripts/check-package.sh [path/to/velmora_*.deb]   (default: the one `make package` made)
# SHOT=/path.png chooses where the screenshot goes (default /tmp/pkgshot.png).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xwindow.sh
ROOT=$PWD
deb=${1:-$(ls -t build-pkg/velmora_*.deb 2>/dev/null | head -1)}
[ -f "$deb" ] || { echo "check-package: no package (make package)"; exit 1; }
deb=$(realpath "$deb")
SHOT=${SHOT:-/tmp/pkgshot.png}
[ "$(id -u)" -eq 0 ] || { echo "check-package: run as root (it installs the package)"; exit 1; }
if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-package: velmora is installed already; this check would purge it"; exit 1
fi

fail=0
bad() { echo "FAIL: $*"; fail=1; }
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
dpkg-deb -f "$deb" Depends | grep -q libmpv || echo "note: no libmpv in Depends (the program does not link it yet?)"
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' || bad "no qt6-translations-l10n in Depends (Qt's dialogs would be English)"

echo "== validation"
dpkg-deb -x "$deb" "$tmp/x"
# It exits 0 on some errors ("will be fatal in the future"), so its words count too.
if out=$(desktop-file-validate "$tmp/x/usr/share/applications/velmora.desktop" 2>&1) \
   && ! grep -qE ': (error|warning)' <<<"$out"; then
  echo "desktop-file-validate: ok${out:+ (hints only)}"
else
  echo "$out"; bad "desktop-file-validate"
fi
for m in "$tmp"/x/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$m" || bad "appstreamcli validate $m"
done

echo "== install"
apt-get install -y -q -o DPkg::Lock::Timeout=600 "$deb" >"$tmp/apt-install.log" 2>&1 \
  || { tail -20 "$tmp/apt-install.log"; bad "apt-get install"; exit 1; }
dpkg -L velmora >"$tmp/files"
echo "installed: $(wc -l <"$tmp/files") paths"

echo "== run the launcher's command as an ordinary user"
cmd=$(sed -n 's/^Exec=//p' /usr/share/applications/velmora.desktop)
echo "Exec=$cmd"
user_home="$tmp/home"
mkdir -p "$user_home" "$tmp/run"
chown 65534:65534 "$user_home" "$tmp/run"
chmod 700 "$tmp/run"
chmod 755 "$tmp"
start_display 150 199 "$tmp/xvfb.log"
setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i DISPLAY="$disp" HOME="$user_home" XDG_RUNTIME_DIR="$tmp/run" PATH=/usr/bin:/bin \
  sh -c "cd / && exec $cmd" >"$tmp/run.log" 2>&1 &
app=$!
wait_for_window "$app"
if [ -z "$win" ]; then
  bad "no window appeared"; cat "$tmp/run.log"
  kill "$app" 2>/dev/null || true
else
  sleep 1.5
  echo "window: '$(xdotool getwindowname "$win")' $(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'), pid $(xdotool getwindowpid "$win")"
  import -window root "$SHOT"
  echo "screenshot: $SHOT"
  close_window "$win" "$app"
  if kill -0 "$app" 2>/dev/null; then bad "still running 10 s after its window was closed"; kill "$app"; fi
  wait "$app" && echo "closed, exit status 0" || bad "exit status $?"
fi
echo "files the program left in the user's home:"
find "$user_home" -type f -printf '  ~/%P\n'
[ -e /usr/bin/Settings.set ] && bad "a user's run wrote a Settings.set into /usr/bin"

echo "== run it as root too, whose runs may write beside the program"
HOME="$tmp/roothome" XDG_RUNTIME_DIR="$tmp/run" sh -c "cd / && exec $cmd" >"$tmp/run-root.log" 2>&1 &
app=$!
wait_for_window "$app"
if [ -n "$win" ]; then
  sleep 1
  close_window "$win" "$app"
  kill "$app" 2>/dev/null || true
  wait "$app" || true
else
  bad "no window appeared for root"; kill "$app" 2>/dev/null || true
fi
if [ -e /usr/bin/Settings.set ]; then echo "root's settings went to /usr/bin/Settings.set"
else echo "root's settings: $(cd "$tmp/roothome" 2>/dev/null && find . -type f -printf '~/%P ' || echo none)"; fi

echo "== remove --purge"
apt-get remove --purge -y -q -o DPkg::Lock::Timeout=600 velmora >"$tmp/apt-remove.log" 2>&1 \
  || { tail -20 "$tmp/apt-remove.log"; bad "apt-get remove --purge"; }
left=0
while IFS= read -r p; do
  [ "$p" = "/." ] && continue
  if [ -e "$p" ] && [ ! -d "$p" ]; then bad "left behind: $p"; left=1; fi
  if [ -d "$p" ] && ! dpkg -S "$p" >/dev/null 2>&1; then bad "left behind, owned by no package: $p/"; left=1; fi
done <"$tmp/files"
[ -e /usr/bin/Settings.set ] && { bad "left behind: /usr/bin/Settings.set"; left=1; }
[ "$left" -eq 0 ] && echo "none of the $(wc -l <"$tmp/files") paths is left, but folders other packages own too"

[ "$fail" -eq 0 ] && echo "check-package: all good" || echo "check-package: FAILED"
exit "$fail"
