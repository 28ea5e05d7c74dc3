#!/usr/bin/env bash
# Time of the built-in synthesiser to translate and assemble a 1000-word
# Portuguese text into its output buffers, playback excluded (the buffers are
# captured and dropped), at the default configuration's normal speed; and the
# size of the diphone database. Goal: under 20 ms.
# Usage: bench/voice_speed.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
# No AUDIRA.INI: the synthesiser takes the build tree's own data folders.
export AUDIRA_SYSDIR="$build/bench-sem-ini" AUDIRA_DATADIR="$build/data"
"$build/tools/voicecheck" bench
