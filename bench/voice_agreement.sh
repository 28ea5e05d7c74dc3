#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pronunciation of the built-in voice against espeak-ng's Brazilian
# Portuguese: the share of 2000 words drawn at random (fixed seed) from
# Debian's word list (package wbrazilian) whose broad transcriptions agree,
# with the first words that differ. The comparison and the words where we
# judge espeak-ng wrong are those of tests/diphone/espeak_agreement_test.cpp,
# whose binary this runs. Goal: at least 95 %.
# Usage: bench/voice_agreement.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
cmake --build "$build" --target diphone_espeak_agreement_test >/dev/null
"$build/tests/diphone_espeak_agreement_test" | sed -n '/words the same/,/^\[/p' | sed '$d'
# The same sample before open e and o were given to the verb endings and x
# its [ks] in fixo, reflexo, toxico and the like, on 2027-01-03:
echo "before: 1939 of 1996 words the same (97.1 %)"
