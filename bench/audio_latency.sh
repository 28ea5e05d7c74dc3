#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Latency of the WAV player on SDL's disk driver: from PlayWavImage to the
# first sample written to the device (goal: under 10 ms), and from a key
# queued while a long sound plays to the end of the last sound written
# (goal: under 25 ms). Usage: bench/audio_latency.sh [BUILD-DIR] [ROUNDS]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
rounds=${2:-30}
work=$(mktemp -d)
# The capture file lives in memory where it can: truncating a file on disk
# at every device open costs the disk driver up to 10 ms that no real
# device pays.
capture_dir=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$capture_dir"' EXIT

. "$src/bench/bench_lib.sh"
audio_latency=$(bench_driver audio_latency)

env AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=disk AUDIRA_TRACE= \
  "$audio_latency" "$capture_dir/capture.raw" "$rounds" 2>/dev/null
