#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Latency of the screen review with the built-in voice: F1 -> the first
# sample of the word it reads, on SDL's disk driver (goal: under 15 ms).
# Usage: bench/review_latency.sh [BUILD-DIR] [ROUNDS]
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
rounds=${2:-30}
bench_scratch work
bench_scratch capture_dir memory
driver=$(bench_driver review_latency)
env AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=disk AUDIRA_TRACE= AUDIRA_SYSDIR="$work/sys" \
  AUDIRA_DATADIR="$build/data" HOME="$work" "$driver" "$capture_dir/capture.raw" "$rounds" 2>/dev/null
