# Sourced by the package checks (from the top of the source tree): a private virtual display, and
# the program's window on it. The functions set the caller's variables named below.

# Starts Xvfb on the first free display from :FIRST to :LAST, its output to LOG, and waits until it
# answers. Sets disp, xvfb (its pid, for the caller's clean-up) and DISPLAY.
# No access control on this private, local-only display, so another user can connect to it.
start_display() {
  local first=$1 last=$2 log=$3 n i
  disp=
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { disp=":$n"; break; }
  done
  Xvfb "$disp" -noreset -screen 0 1280x1024x24 -nolisten tcp -ac >"$log" 2>&1 &
  xvfb=$!
  export DISPLAY=$disp
  for i in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

# Waits up to 20 s for the program's main window while process PID lives. Sets win (empty: none).
wait_for_window() {
  local app=$1 i
  win=
  for i in $(seq 200); do
    win=$(xdotool search --onlyvisible --name '^Velmora' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
}

# Closes window WIN as a user would and gives its process PID up to 10 s to end.
close_window() {
  local win=$1 app=$2 i
  python3 scripts/xclose.py "$win"
  for i in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
}
