#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of the MBROLA voice (front end and libmbrola.so with the br4
# database) beside espeak-ng on the same 200 sentences (bench/frases_voz.txt:
# the program's messages, statements, questions, lists, numbers and dates).
# Goals: at least as fast as espeak-ng, the first sample under 10 ms.
#   1. In one process, sentence by sentence in interleaved pairs: the time
#      of each side, and the delay from the text to the first sample.
#   2. Whole programs in interleaved pairs, every sentence in one run:
#      foliante-falar with the MBROLA voice into a WAVE file against
#      espeak-ng -w.
# Usage: bench/mbrola_voice_speed.sh [BUILD-DIR] [PAIRS]   (default: build, 10)
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
pairs=${2:-10}
bench_scratch work
sentences="$src/bench/frases_voz.txt"
"$(bench_driver mbrola_voice_speed)" "$build/lib/libmbrola.so" "$build/data/mbrola/br4/br4" \
  "$build/data/mbrola" "$sentences"
cmake --build "$build" --target foliante-falar >/dev/null
echo
echo "whole programs, the 200 sentences in one run each:"
mkdir -p "$work/sys"
python3 "$src/bench/pairs.py" --pairs "$pairs" --warmup 1 \
  espeak-ng "espeak-ng -v pt-br -w '$work/e.wav' -f '$sentences'" \
  foliante-falar "AUDIRA_SYSDIR='$work/sys' AUDIRA_DATADIR='$build/data' '$build/foliante-falar' --voz mbrola -o '$work/f.wav' - < '$sentences'"
