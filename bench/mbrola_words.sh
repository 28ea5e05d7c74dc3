#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pronunciation of the MBROLA voice's front end against espeak-ng's
# Brazilian Portuguese on 2000 random words of Debian's Brazilian word list
# (package wbrazilian): the share of words with the same phonemes and the
# same stressed vowel (goal: at least 85 %), and every word that differs,
# under the kind of difference and its judgement.
# Usage: bench/mbrola_words.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
cmake --build "$build" --target ptfront_espeak_agreement_test >/dev/null
"$build/tests/ptfront_espeak_agreement_test" | sed -n '/words the same/,/^\[ /p' | sed '$d'
