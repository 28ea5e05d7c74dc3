#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time of the MBROLA voice's front end to turn 1000 Portuguese words into
# MBROLA phoneme lines (everything before the synthesiser), with the data
# files of the build's data folder. Goal: under 10 ms.
# Usage: bench/front_end_speed.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
words=/usr/share/dict/brazilian  # package wbrazilian
"$build/ptfront/front_end_bench" "$build/data/mbrola" "$words"
