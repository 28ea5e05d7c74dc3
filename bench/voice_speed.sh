#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time of the built-in synthesiser to translate and assemble a 1000-word
# Portuguese text into its output buffers, playback excluded (the buffers are
# captured and dropped), at the default configuration's normal speed; and the
# size of the diphone database. Goal: under 8 ms.
# Usage: bench/voice_speed.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
# No AUDIRA.INI: the synthesiser takes the build tree's own data folders.
export AUDIRA_SYSDIR="$build/bench-sem-ini" AUDIRA_DATADIR="$build/data"
"$build/tools/voicecheck" bench
# The same measure before the database was held in memory (every unit read
# from the sample file with a seek and a read), on the 16-core build machine
# of 2026-12-18, three runs: for comparison with the line above.
echo "before, units read from the file: median 3.76-3.87 ms, best 3.41-3.67 ms, worst 6.15-7.87 ms"
