#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The console window's speed: paint times (goal: a full 80 x 25 repaint under
# 5 ms) and the CPU FOLIANTE uses while it waits 5 s for a key in its window
# (goal: under 0.05 s). Runs on a private Xvfb display unless DISPLAY is set.
# Usage: bench/window.sh [BUILD_DIR]   (default: build)
set -eu
. "$(dirname "$0")/bench_lib.sh"
window_bench=$(bench_driver window_bench)
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=:$(cat "$work/display")
fi
mkdir -p "$work/sys" "$work/home"
export HOME=$work/home AUDIRA_SYSDIR=$work/sys AUDIRA_CONSOLE=janela SDL_AUDIODRIVER=dummy

echo "display $DISPLAY"
"$window_bench"

# Idle: the program waiting at its first question.
"$build/foliante" '   ' >/dev/null 2>&1 &
pid=$!
sleep 3  # start-up and the first speech
ticks() { awk '{print $14 + $15}' /proc/"$pid"/stat; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 5
after=$(ticks)
echo "idle CPU in the window over 5 s waiting for a key: $(awk -v t=$((after - before)) -v hz="$hz" \
  'BEGIN{printf "%.3f", t/hz}') s (goal: under 0.05 s)"
