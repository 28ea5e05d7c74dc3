# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for end-to-end tests of the console window: a private Xvfb
# display (1280 x 1024, no window manager), a private system directory,
# trace and home, no sound device. Source it; then start programs with
# run_in_window CMD... and drive them with xdotool.
#
#   WORK     a fresh directory, removed at exit
#   SYSDIR   the private AUDIRA_SYSDIR; TRACE the trace file
#   DISPLAY  exported: the private display

set -u
# Texts are counted and compared in characters, as a user reads them, even
# where the caller's environment has no locale (CI).
export LC_ALL=C.UTF-8
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d /tmp/foliante-window.XXXXXX)
SYSDIR=$WORK/sys
TRACE=$WORK/trace
mkdir -p "$SYSDIR" "$WORK/home"
PIDS=()

cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$WORK/out" ] && { echo "--- probe output:"; cat "$WORK/out"; }
  [ -f "$WORK/stderr" ] && { echo "--- standard error:"; cat "$WORK/stderr"; }
  exit 1
}
. "$HERE/wait_lib.sh"

for tool in Xvfb xdotool xwininfo convert import python3; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# Xvfb picks a free display itself and tells which on fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -bs 3>"$WORK/display" \
  >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=:$(cat "$WORK/display")
unset WAYLAND_DISPLAY

# Runs a program in the window console with the private environment; its
# exit code lands in $WORK/exit, its standard error in $WORK/stderr.
run_in_window() {
  rm -f "$WORK/exit"
  (
    cd "$WORK" && env HOME="$WORK/home" AUDIRA_SYSDIR="$SYSDIR" AUDIRA_TRACE="$TRACE" \
      AUDIRA_CONSOLE=janela SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" \
      ${WINDOW_ENV:-} "$@" 2>"$WORK/stderr"
    echo $? >"$WORK/exit"
  ) &
  PIDS+=($!)
}

# Waits for a window titled $1 and sets WIN to its id. The title is read
# as xwininfo decodes it: a program that runs in a UTF-8 locale gets a
# WM_NAME that xdotool's search cannot read.
window_titled() {
  WIN=$(xwininfo -root -children 2>/dev/null | grep -F "\"$1\": (" | awk '{print $1}' | head -1)
  [ -n "$WIN" ]
}
wait_window() { poll "${2:-40}" window_titled "$1" || fail "no window titled $1"; }

# Gives the keyboard to window $1 (there is no window manager to do it).
focus_window() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.2
}

# Waits up to $2 seconds (default 20) for a trace line matching the
# extended regex $1; wait_line and wait_exit are wait_lib.sh's.
wait_trace() { wait_line "$TRACE" "$@"; }

# The close box: what a window manager sends when the user clicks it.
close_window() { python3 "$HERE/x11_close.py" "$1" || fail "could not send the close request"; }

# The window's cells as seen on the screen: `window_cells ID` prints two
# grids of 25 lines of 80 characters, the background palette entry of each
# cell in hex, then "#" where the cell shows ink (any other colour).
window_cells() {
  local id=$1 geo x y w h
  geo=$(xwininfo -id "$id") || fail "no window $id"
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geo")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geo")
  w=$(sed -n 's/.*Width: *//p' <<<"$geo")
  h=$(sed -n 's/.*Height: *//p' <<<"$geo")
  import -window root "$WORK/shot.png" || fail "no screenshot"
  convert "$WORK/shot.png" -crop "${w}x${h}+${x}+${y}" +repage ppm:"$WORK/shot.ppm"
  python3 "$HERE/window_cells.py" "$WORK/shot.ppm"
}

# Runs check $2... until it succeeds, for at most $1 seconds: a screenshot
# may come before the program has drawn. The check leaves its complaint in
# WHY; the last one is reported.
WHY=
retry() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 4; i++)); do
    "$@" && return 0
    sleep 0.25
  done
  fail "$WHY"
}
