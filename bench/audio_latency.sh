#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Latency of the WAV player on SDL's disk driver: from PlayWavImage to the
# first sample written to the device (goal: under 10 ms), and from a key
# queued while a long sound plays to the end of the last sound written
# (goal: under 25 ms). Usage: bench/audio_latency.sh [BUILD-DIR] [ROUNDS]
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
rounds=${2:-30}
# The capture file lives in memory where it can.
bench_scratch capture_dir memory

audio_latency=$(bench_driver audio_latency)

env AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=disk AUDIRA_TRACE= \
  "$audio_latency" "$capture_dir/capture.raw" "$rounds" 2>/dev/null
