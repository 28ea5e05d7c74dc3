#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU time FOLIANTE uses while it waits 5 s for a key in a terminal
# (goal: under 0.05 s). Usage: bench/idle_cpu.sh [build/foliante]
set -eu
bin=$(realpath "${1:-build/foliante}")
work=$(mktemp -d)
sock=bench-$$
trap 'tmux -L $sock kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/sys"
tmux -L $sock -f /dev/null new-session -d -x 80 -y 25 \
  "env -u DISPLAY HOME=$work AUDIRA_SYSDIR=$work/sys AUDIRA_CONSOLE=terminal SDL_AUDIODRIVER=dummy $bin '   '"
for _ in $(seq 100); do
  pid=$(pgrep -n -f "^$bin") && break
  sleep 0.05
done
sleep 2  # let start-up and the first speech finish
ticks() { awk '{print $14 + $15}' /proc/"$pid"/stat; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 5
after=$(ticks)
echo "idle CPU over 5 s waiting for a key: $(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN{printf "%.3f", t/hz}') s (goal: under 0.05 s)"
