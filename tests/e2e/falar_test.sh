#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The listening command as a person uses it: a text said into a WAVE file
# (numbers from the recorded words, a pause at the comma), the same text from
# standard input, the sound device through SDL's disk driver, and the
# failures a user can meet (unknown voice, voice database missing).
FALAR=$1
set -u
export LC_ALL=C.UTF-8
WORK=$(mktemp -d /tmp/foliante-falar.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export AUDIRA_SYSDIR=$WORK/sys HOME=$WORK/home
mkdir -p "$HOME"
unset AUDIRA_TRACE DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
DATA=$(dirname "$FALAR")/data
fail() { echo "FAIL: $*"; exit 1; }

# WAVE facts as "rate bits channels frames".
wav_facts() {
  python3 - "$1" <<'EOF'
import sys, wave
w = wave.open(sys.argv[1])
print(w.getframerate(), 8 * w.getsampwidth(), w.getnchannels(), w.getnframes())
EOF
}
# Exit 0 when the samples of the recorded word file $2 appear whole, in
# order, inside the file $1 (both 8-bit WAVE files).
contains_recording() {
  python3 - "$1" "$2" <<'EOF'
import sys, wave
said = wave.open(sys.argv[1]).readframes(10**9)
word = wave.open(sys.argv[2]).readframes(10**9)
sys.exit(0 if word and word in said else 1)
EOF
}
# The longest run of silent samples (128), in milliseconds.
longest_silence_ms() {
  python3 - "$1" <<'EOF'
import sys, wave
w = wave.open(sys.argv[1]); s = w.readframes(10**9); best = run = 0
for b in s:
    run = run + 1 if b == 128 else 0
    best = max(best, run)
print(best * 1000 // w.getframerate())
EOF
}

# 1. A sentence into a file: the built-in voice's own format, a plausible
# length, the number said from its recorded words, a pause at the comma.
"$FALAR" "Bom dia, a casa tem 21 janelas." -o "$WORK/frase.wav" 2>"$WORK/err" ||
  fail "exit $? ($(cat "$WORK/err"))"
read -r rate bits channels frames < <(wav_facts "$WORK/frase.wav")
[ "$rate $bits $channels" = "11025 8 1" ] || fail "format $rate $bits $channels"
# About 11 syllables and two pauses: between 1.2 and 6 seconds.
((frames > 13000 && frames < 66000)) || fail "$frames samples for one sentence"
LETRAS=$DATA/som/letras
for word in _vinte _e _um; do
  contains_recording "$WORK/frase.wav" "$LETRAS/$word.wav" || fail "$word not heard in 21"
done
pause_comma=$(sed -n 's/^PAUSAVIRG3=//p' "$DATA/audira.ini.padrao")
silence=$(longest_silence_ms "$WORK/frase.wav")
((silence >= pause_comma)) || fail "longest silence $silence ms, comma pause is $pause_comma ms"

# 1b. A phrase without punctuation is said as one: no silence between its
# words longer than a stop's closure (60 ms), and its last word dies away
# instead of stopping in mid-wave (a click): its last millisecond before the
# silence stays under a tenth of full scale.
"$FALAR" "eu quero comer agora" -o "$WORK/frase2.wav" ||
  fail "phrase: exit $?"
python3 - "$WORK/frase2.wav" <<'EOF' || fail "the phrase is not said as one"
import sys, wave
s = wave.open(sys.argv[1]).readframes(10**9)
loud = [i for i, b in enumerate(s) if abs(b - 128) > 1]
first, last = loud[0], loud[-1]
best = run = 0
for b in s[first:last + 1]:
    run = run + 1 if abs(b - 128) <= 1 else 0
    best = max(best, run)
end = max(abs(b - 128) for b in s[last - 10:last + 1])
print(f"longest silence {best * 1000 // 11025} ms, end at {100 * end // 128} %")
sys.exit(0 if best * 1000 <= 60 * 11025 and end <= 12 else 1)
EOF

# 2. The same text from standard input, with "-" and with no text at all,
# gives the same sound; line ends are blanks.
printf 'Bom dia, a casa\ntem 21 janelas.\n' | "$FALAR" - -o "$WORK/stdin.wav" ||
  fail "standard input with -: exit $?"
cmp -s "$WORK/frase.wav" "$WORK/stdin.wav" || fail "standard input (-) sounds different"
printf 'Bom dia, a casa tem 21 janelas.' | "$FALAR" -o "$WORK/stdin2.wav" ||
  fail "standard input: exit $?"
cmp -s "$WORK/frase.wav" "$WORK/stdin2.wav" || fail "standard input sounds different"

# 3. Without -o the sound reaches the device (SDL's disk driver here).
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$WORK/device.raw SDL_DISKAUDIODELAY=0 \
  "$FALAR" --voz interna "casa" 2>/dev/null || fail "device: exit $?"
python3 - "$WORK/device.raw" <<'EOF' || fail "nothing audible reached the device"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if sum(1 for b in data if abs(b - 128) > 8) > 500 else 1)
EOF

# 4. Failures say what is wrong and end with a failing code, never hang.
out=$("$FALAR" --voz nenhuma "casa" 2>&1)
rc=$?
[ $rc = 2 ] || fail "unknown voice: exit $rc"
grep -q "voz desconhecida: nenhuma" <<<"$out" || fail "unknown voice: $out"
grep -q "interna" <<<"$out" || fail "unknown voice does not list the voices: $out"
sed "s|@DADOS@|$DATA|g" "$DATA/audira.ini.padrao" >"$AUDIRA_SYSDIR/AUDIRA.INI"
sed -i 's|^DIFONES3=.*|DIFONES3=NADA|' "$AUDIRA_SYSDIR/AUDIRA.INI"
out=$(timeout 20 "$FALAR" "casa" -o "$WORK/nada.wav" 2>&1)
rc=$?
[ $rc = 1 ] || fail "missing database: exit $rc"
grep -q 'NADA' <<<"$out" || fail "missing database not named: $out"
[ ! -e "$WORK/nada.wav" ] || fail "a file was written without a voice"
sed "s|@DADOS@|$DATA|g" "$DATA/audira.ini.padrao" >"$AUDIRA_SYSDIR/AUDIRA.INI"
# No sound device: said on standard error at once, a failing code; a WAVE
# file is still written without one.
start=$(date +%s)
out=$(SDL_AUDIODRIVER=nenhum timeout 20 "$FALAR" "uma frase longa que ninguém ouviria" 2>&1)
rc=$?
[ $rc = 1 ] || fail "no sound device: exit $rc"
grep -q 'não há dispositivo de som' <<<"$out" || fail "no sound device not said: $out"
[ $(($(date +%s) - start)) -le 3 ] || fail "no sound device: said only after the text"
SDL_AUDIODRIVER=nenhum "$FALAR" "casa" -o "$WORK/sem-som.wav" || fail "-o needs no sound device"
[ -s "$WORK/sem-som.wav" ] || fail "-o without a sound device wrote nothing"
echo "PASS"
