#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Melody of the MBROLA voice measured on its sound: statements and
# questions that open with a question word fall over their last 300 ms,
# questions to be answered yes or no rise and do not climb on after their
# last stressed syllable.
# Usage: bench/mbrola_melody.sh [BUILD-DIR]   (default: build)
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
"$(bench_driver mbrola_melody)" "$build/lib/libmbrola.so" "$build/data/mbrola/br4/br4" \
  "$build/data/mbrola"
