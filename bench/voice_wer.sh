#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A speech recogniser (Whisper) listening to the built-in voice, the MBROLA
# voice and espeak-ng: word and character error rates per voice and speed
# level, and the worst sentences (see bench/voice_wer.py). Any options after
# the build folder go to voice_wer.py (--frases, --niveis, --modelo, ...).
# Needs the environment of bench/voice_wer_setup.sh, by default in
# BUILD-DIR/bench-venv (VENV= to name another).
# Usage: bench/voice_wer.sh [BUILD-DIR] [OPTIONS...]   (default: build)
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
shift $(($# > 0 ? 1 : 0))
venv=${VENV:-$build/bench-venv}
[ -x "$venv/bin/python" ] || { echo "no $venv: run bench/voice_wer_setup.sh first" >&2; exit 1; }
cmake --build "$build" --target foliante-falar >/dev/null
exec "$venv/bin/python" "$src/bench/voice_wer.py" --build "$build" "$@"
