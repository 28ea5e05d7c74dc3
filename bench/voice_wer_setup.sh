#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The virtual environment of bench/voice_wer.py: torch, transformers and
# numpy from PyPI, none of them the program's. PyPI's torch for Linux brings
# its CUDA libraries along (about 5.9 GB in all); the recogniser runs on the
# CPU all the same. The model itself (openai/whisper-small) downloads from
# Hugging Face on the first run.
# Usage: bench/voice_wer_setup.sh [VENV]   (default: build/bench-venv)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
venv=${1:-$src/build/bench-venv}
python3 -m venv "$venv"
"$venv/bin/pip" install --quiet torch transformers numpy
echo "$venv: $(du -sh "$venv" | cut -f1)"
