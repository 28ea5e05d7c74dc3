#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built-in voice speaking phrases: the 60 sentences of voice_sentences.txt
# (statements, questions, lists, numbers, dates, the program's messages) cut
# into runs of words as the speech service cuts them, at every speed level
# of the default configuration. Per level: the silence at each boundary
# between words (before a word that begins with a stop its closure is
# silence of its own), the longest closure inside a word for comparison, and
# the level at which a word's sound stops before a silence (the peak of its
# last millisecond). Goals at level 3: no silence before a non-stop, none
# before a stop longer than a natural closure (60 ms), no word end above 5 %
# of full scale.
# Usage: bench/voice_phrases.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
export AUDIRA_SYSDIR="$build/bench-sem-ini" AUDIRA_DATADIR="$build/data"
"$build/tools/voicecheck" frases "$src/bench/voice_sentences.txt"
# The same measure before word gaps were dropped from the default
# configuration (INTERPAL 1200/800/400/400/200) and word ends made to die
# away, on 2027-01-03:
cat <<'BEFORE'
before:
level  boundaries  silence before a non-stop: median / max ms  before a stop: max ms  longest closure inside a word ms  word ends > 5 % / > 10 % / > 30 % (of all)  sentences with an end > 10 %
    1         341                     109.1 / 140.0                  165.3                              57.9       309 / 39 / 0 (425)                             30
    2         341                      72.7 /  79.0                  100.3                              57.5       369 / 219 / 110 (425)                             58
    3         341                      36.5 /  43.7                   64.6                              57.5       270 / 112 / 37 (425)                             51
    4         341                      36.6 /  43.1                   62.9                              49.4       222 / 87 / 32 (425)                             48
    5         341                      18.3 /  24.9                   46.4                              49.4       326 / 151 / 84 (425)                             57
BEFORE
