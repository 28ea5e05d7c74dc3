#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Coverage of the built-in voice: every word of Debian's Brazilian word list
# (package wbrazilian) translated and assembled; prints the units asked for
# that the diphone database lacks, before and after the replacement chain
# (goal: none lost, no noise for any real word), the words that lost a unit,
# and the units of the database never used.
# Usage: bench/voice_coverage.sh [BUILD-DIR] [WORD-LIST]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
list=${2:-/usr/share/dict/brazilian}
[ -r "$list" ] || { echo "no word list at $list (apt-get install wbrazilian)" >&2; exit 1; }
export AUDIRA_SYSDIR="$build/bench-sem-ini" AUDIRA_DATADIR="$build/data"
"$build/tools/voicecheck" cobertura "$list"
