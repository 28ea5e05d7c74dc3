#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and memory of the diphone synthesiser (libmbrola.so with the br4
# database) beside espeak-ng on the same sentences: synthesis in times real
# time (goal at least 200), database load time (goal under 50 ms) and
# resident memory with the database loaded (goal under 30 MB).
# Usage: bench/mbrola_speed.sh [BUILD-DIR]   (default: build)
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
"$(bench_driver mbrola_speed)" "$build/lib/libmbrola.so" "$build/data/mbrola/br4/br4"
