#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and loudness of every voice at each speed level 1..5: the length of
# one sentence, its syllables a second and its speech level (RMS over the
# speech frames, dB of full scale), for the built-in voice, espeak-ng (beside
# the espeak-ng command at the same words a minute and volume), the MBROLA
# voice (also at its VELOCIDADE -10 and 10) and speech-dispatcher (a private
# daemon whose sound goes into a file). Goal: every level within 2 dB of the
# built-in voice's, and level 1 and 5 about 1.45 and 0.6 times level 3.
# Usage: bench/voice_levels.sh [BUILD-DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build}")
work=$(mktemp -d /tmp/foliante-levels.XXXXXX)
daemon=$work/speechd
trap '"$src/tests/engines/speechd.sh" stop "$daemon" >/dev/null 2>&1; rm -rf "$work"' EXIT
export AUDIRA_SYSDIR=$work/sys HOME=$work/home SDL_AUDIODRIVER=dummy LD_LIBRARY_PATH=$build/lib
export SPEECHD_ADDRESS=unix_socket:$work/sem-daemon.sock SPEECHD_OWNER=$$
mkdir -p "$AUDIRA_SYSDIR" "$HOME"
measure() { python3 "$src/tests/e2e/audio_capture.py" measure "$@"; }
TEXT="Esta frase serve para medir a velocidade e o nível da fala de cada voz, com calma."
SYLLABLES=27
ini() {  # the shipped file with [SERVFALA] KEY=VALUE ...
  sed "s|@DADOS@|$build/data|g" "$build/data/audira.ini.padrao" >"$AUDIRA_SYSDIR/AUDIRA.INI"
  local pair
  for pair in "$@"; do sed -i "/^\[SERVFALA\]/,/^\[/ s|^${pair%%=*}=.*|$pair|" "$AUDIRA_SYSDIR/AUDIRA.INI"; done
}
row() {  # NAME SECONDS LEVEL
  awk -v n="$1" -v s="$2" -v l="$3" -v y=$SYLLABLES 'BEGIN { printf "  %-34s %6.2f s %5.1f síl/s %7.2f dB\n", n, s, y / s, l }'
}
falar="$build/foliante-falar"
wpm() { python3 -c "import sys; f = (0.7, 0.85, 1.0, 1.25, 1.6)[int(sys.argv[1]) - 1]; print(round(175 * f))" "$1"; }

ini VOZ=0 TIPOSAPI=4
for speed in 1 2 3 4 5; do
  echo "nível $speed:"
  "$falar" --velocidade "$speed" "$TEXT" -o "$work/b.wav"
  read -r s l < <(measure "$work/b.wav"); row "voz interna" "$s" "$l"
  "$falar" --voz espeak --velocidade "$speed" "$TEXT" -o "$work/e.wav"
  read -r s l < <(measure "$work/e.wav"); row "espeak-ng (programa)" "$s" "$l"
  if command -v espeak-ng >/dev/null; then
    espeak-ng -v pt-br -s "$(wpm "$speed")" -a 130 -w "$work/c.wav" "$TEXT"
    read -r s l < <(measure "$work/c.wav"); row "espeak-ng -v pt-br -s $(wpm "$speed") -a 130" "$s" "$l"
  fi
  if [ -f "$build/data/mbrola/br4/br4" ]; then
    "$falar" --voz mbrola --velocidade "$speed" "$TEXT" -o "$work/m.wav"
    read -r s l < <(measure "$work/m.wav"); row "voz MBROLA" "$s" "$l"
  fi
done
if [ -f "$build/data/mbrola/br4/br4" ]; then
  echo "voz MBROLA, nível 3, por VELOCIDADE de [SERVFALA]:"
  for rate in -10 -5 0 5 10; do
    ini VOZ=0 "VELOCIDADE=$rate"
    "$falar" --voz mbrola "$TEXT" -o "$work/m.wav"
    read -r s l < <(measure "$work/m.wav"); row "VELOCIDADE=$rate" "$s" "$l"
  done
fi
if command -v speech-dispatcher >/dev/null; then
  sound=$work/speechd.raw
  SPEECHD_SOUND_FILE=$sound "$src/tests/engines/speechd.sh" start "$daemon" >/dev/null
  export SPEECHD_ADDRESS=unix_socket:$daemon/speechd.sock
  ini VOZ=0 TIPOSAPI=5
  echo "speech-dispatcher (módulo espeak-ng, VOZ=0):"
  for speed in 1 2 3 4 5; do
    from=$(stat -c %s "$sound" 2>/dev/null || echo 0)
    "$falar" --voz dispatcher --velocidade "$speed" "$TEXT"
    to=$from
    for _ in $(seq 50); do
      sleep 0.2
      now=$(stat -c %s "$sound")
      [ "$now" = "$to" ] && [ "$now" != "$from" ] && break
      to=$now
    done
    read -r s l < <(measure "$sound" "$from" "$to"); row "nível $speed" "$s" "$l"
  done
fi
