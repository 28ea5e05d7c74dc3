#!/usr/bin/env bash
# Joins between the units inside the words of the built-in voice's sample
# sentences and catalogue messages, at the default configuration's normal
# speed: the share of joins whose 10 ms frames on both sides are within 3 dB
# of the frames beside them (goal: 97 %), and the joins whose sample step is
# larger than every step inside the two units beside them (goal: none).
# Usage: bench/voice_joins.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
export AUDIRA_SYSDIR="$build/bench-sem-ini" AUDIRA_DATADIR="$build/data"
"$build/tools/voicecheck" juncoes
