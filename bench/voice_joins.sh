#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Joins between the units inside the words of the built-in voice's sample
# sentences and catalogue messages, at the default configuration's normal
# speed: the share of joins whose 10 ms frames on both sides are within 3 dB
# of the frames beside them (goal: 97 %; the joins whose frames reach into a
# word's final 30 ms, which die away before the silence after the word, are
# left out), the joins whose sample step is larger than every step inside
# the two units beside them (goal: none), the gaps of 2 to 8 ms of silence
# at joins (goal: at most 0.2 a second), and how far apart the onsets of
# prato, trato and crato stay.
# Usage: bench/voice_joins.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
export AUDIRA_SYSDIR="$build/bench-sem-ini" AUDIRA_DATADIR="$build/data"
"$build/tools/voicecheck" juncoes
# The same measure before a stop or f or v was made one unit with the r or
# l and the vowel after it, and before the units' near-silent ends were
# trimmed, on 2027-01-03:
cat <<'BEFORE'
before: 419 joins inside words; within 3 dB: 360 (85.9 %); 90th percentile 10.2 dB;
larger steps: 0; gaps of 2-8 ms at joins: 112 in 71.6 s, 1.56 per second;
onsets apart: prato-trato 6.6 dB prato-crato 7.3 dB trato-crato 8.6 dB
BEFORE
