#!/usr/bin/env bash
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

cmake --build "$build" --target foliante >/dev/null
# The driver links exactly as the program does: take the program's own link
# command from the build and swap in the driver's object.
c++ -std=c++20 -O2 -DNDEBUG -I"$src" -c "$src/bench/audio_latency.cpp" -o "$work/audio_latency.o"
link=$(ninja -C "$build" -t commands foliante | tail -1 | sed 's/^: && //; s/ && :$//')
link=${link/CMakeFiles\/foliante.dir\/app\/main\/foliante.cpp.o/$work/audio_latency.o}
link=${link/ -o foliante / -o $work/audio_latency }
(cd "$build" && eval "$link")

env AUDIRA_CONSOLE=nenhum SDL_AUDIODRIVER=disk AUDIRA_TRACE= \
  "$work/audio_latency" "$capture_dir/capture.raw" "$rounds" 2>/dev/null
