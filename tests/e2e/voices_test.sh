#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Choosing an outside voice as a user writes it in AUDIRA.INI: VOZ=0 (the
# shipped file), a language tag or a voice's name give a Portuguese voice in
# espeak-ng (its sound is the one `espeak-ng -v pt-br` makes) and in
# speech-dispatcher (a private daemon whose log shows what it was told); a
# VOZ that names no voice is said, in the voice that takes over and on
# standard error; with espeak-ng chosen the keys typed, the time and the date
# are said by espeak-ng.
FOLIANTE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/terminal_lib.sh"
src=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "$(dirname "$FOLIANTE")" && pwd)
FALAR=$BUILD/foliante-falar
DATA=$BUILD/data
SPEECHD=$src/tests/engines/speechd.sh
command -v espeak-ng >/dev/null || fail "the espeak-ng command is not installed (scripts/setup --tests)"

export SPEECHD_ADDRESS=unix_socket:$SIDE/sem-daemon.sock
export SPEECHD_OWNER=$$
DAEMON=$(mktemp -d /tmp/foliante-speechd.XXXXXX)
trap '"$SPEECHD" stop "$DAEMON" >/dev/null 2>&1; rm -rf "$DAEMON"; cleanup' EXIT

# The shipped AUDIRA.INI with SAPI=S and the [SERVFALA] keys given as
# KEY=VALUE arguments (a key not there yet is added).
write_ini() {
  sed "s|@DADOS@|$DATA|g" "$DATA/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
  sed -i "s|^\[TRADUTOR\]|[TRADUTOR]\nSAPI=S|" "$SYSDIR/AUDIRA.INI"
  sed -i "s|^\[FOLIANTE\]|[FOLIANTE]\nIMPRESSORA=Arquivo PDF|" "$SYSDIR/AUDIRA.INI"
  local pair key
  for pair in "$@"; do
    key=${pair%%=*}
    if sed -n '/^\[SERVFALA\]/,/^\[/p' "$SYSDIR/AUDIRA.INI" | grep -q "^$key="; then
      sed -i "/^\[SERVFALA\]/,/^\[/ s|^$key=.*|$pair|" "$SYSDIR/AUDIRA.INI"
    else
      sed -i "s|^\[SERVFALA\]|[SERVFALA]\n$pair|" "$SYSDIR/AUDIRA.INI"
    fi
  done
}
falar() {
  env HOME="$WORK/home" AUDIRA_SYSDIR="$SYSDIR" SDL_AUDIODRIVER=dummy "$FALAR" "$@"
}
# Exit 0 when two 16-bit WAVE files hold the same samples once the silence
# at either end is left out.
same_speech() {
  python3 - "$1" "$2" <<'EOF'
import array, sys, wave
def speech(path):
    w = wave.open(path)
    s = array.array("h", w.readframes(w.getnframes()))
    first = next((i for i, v in enumerate(s) if abs(v) > 1), len(s))
    last = len(s) - next((i for i, v in enumerate(reversed(s)) if abs(v) > 1), len(s))
    return w.getframerate(), s[first:last]
(ra, a), (rb, b) = speech(sys.argv[1]), speech(sys.argv[2])
print(ra, len(a), rb, len(b))
sys.exit(0 if ra == rb and len(a) > ra // 2 and a == b else 1)
EOF
}
SENTENCE="Bom dia, a casa tem janelas novas."
VOLUME=$(sed -n 's/.*kEspeakVolume = \([0-9]*\);.*/\1/p' "$src/engines/espeak_adapter.h")
espeak-ng -v pt-br -a "$VOLUME" -w "$WORK/pt-br.wav" "$SENTENCE"
count=$(espeak-ng --voices | tail -n +2 | wc -l)

# 1. espeak-ng: VOZ=0 (the shipped value), a tag and a name, in any case and
# with or without accents, give espeak-ng's Brazilian Portuguese voice.
for voz in 0 "" pt-br PT_BR "Portuguese (Brazil)" "portuguêse_(BRAZIL)"; do
  write_ini "VOZ=$voz" TIPOSAPI=4
  falar --voz espeak "$SENTENCE" -o "$WORK/said.wav" 2>"$SIDE/err" || fail "VOZ=$voz: exit $? $(cat "$SIDE/err")"
  same_speech "$WORK/said.wav" "$WORK/pt-br.wav" >/dev/null ||
    fail "VOZ=$voz: not the sound of espeak-ng -v pt-br ($(same_speech "$WORK/said.wav" "$WORK/pt-br.wav"))"
done

# 2. foliante --vozes lists the built-in voice, the MBROLA voice and each
# engine's voices with the lines that choose them; the lines it gives for
# espeak-ng's Brazilian voice, put in AUDIRA.INI as they are, choose it.
env HOME="$WORK/home" AUDIRA_SYSDIR="$SYSDIR" "$FOLIANTE" --vozes >"$WORK/vozes.txt" || fail "--vozes: exit $?"
grep -q "^A voz do próprio programa" "$WORK/vozes.txt" || fail "--vozes lists no built-in voice"
grep -q "^A voz MBROLA" "$WORK/vozes.txt" || fail "--vozes lists no MBROLA voice"
grep -qx "  MBROLA_DB=br4" "$WORK/vozes.txt" || fail "--vozes gives no MBROLA_DB line"
grep -qx "  VOZ=0 — a voz portuguesa, Portuguese (Brazil) (pt-br)" "$WORK/vozes.txt" ||
  fail "--vozes does not say what VOZ=0 is for espeak-ng"
espeak_part() { sed -n '/^espeak-ng /,/^$/p' "$WORK/vozes.txt"; }
[ "$(espeak_part | grep -c ', número [0-9]*$')" = "$count" ] ||
  fail "--vozes does not list espeak-ng's $count voices"
# The section and key lines, then the VOZ line of the Brazilian voice.
espeak_part | sed -n 's/^  \(\[[A-Z]*\]\|[A-Z]*=[^ ]*\)$/\1/p' >"$WORK/lines.ini"
espeak_part | sed -n 's/^  \(VOZ=.*\) — Portuguese (Brazil) (pt-br), número [0-9]*$/\1/p' >>"$WORK/lines.ini"
[ "$(wc -l <"$WORK/lines.ini")" = 5 ] || fail "the lines for espeak-ng's Brazilian voice: $(cat "$WORK/lines.ini")"
sed "s|@DADOS@|$DATA|g" "$DATA/audira.ini.padrao" | grep -v '^\(SAPI\|TIPOSAPI\|VOZ\)=' >"$SYSDIR/AUDIRA.INI"
section=""
while IFS= read -r line; do
  case $line in
    \[*) section=$line ;;
    *) sed -i "s|^$(sed 's/[][]/\\&/g' <<<"$section")\$|&\n$line|" "$SYSDIR/AUDIRA.INI" ;;
  esac
done <"$WORK/lines.ini"
falar --voz espeak "$SENTENCE" -o "$WORK/said.wav" 2>"$SIDE/err" || fail "--vozes lines: exit $? $(cat "$SIDE/err")"
same_speech "$WORK/said.wav" "$WORK/pt-br.wav" >/dev/null ||
  fail "the lines of --vozes ($(tr '\n' ' ' <"$WORK/lines.ini")) do not give espeak-ng's pt-br voice"

# 3. A VOZ that names no voice: foliante-falar says why and ends with 1.
for voz in 9691 "Letícia"; do
  write_ini "VOZ=$voz" TIPOSAPI=4
  out=$(falar --voz espeak "casa" -o "$WORK/nada.wav" 2>&1)
  rc=$?
  [ $rc = 1 ] || fail "VOZ=$voz: exit $rc"
  expected="foliante-falar: A voz espeak-ng não começou: não há voz $voz; a lista tem $count vozes"
  [ "$out" = "$expected" ] || fail "VOZ=$voz: said '$out', not '$expected'"
done
out=$(falar --voz dispatcher "casa" 2>&1)
[ "$out" = "foliante-falar: A voz speech-dispatcher não começou: o serviço speech-dispatcher não respondeu" ] ||
  fail "no daemon: $out"

# 4. The program with VOZ=9691: the built-in voice says why espeak-ng did
# not start, the screen shows it, and standard error has it at the end.
write_ini VOZ=9691 TIPOSAPI=4
reason="A voz espeak-ng não começou: não há voz 9691; a lista tem $count vozes"
FOLIANTE_ENV="CUPS_SERVER=/nao/ha/cups"
start_foliante
wait_screen "$reason" 30
wait_trace "^speak $reason$" 30
wait_screen "Digite o nome do arquivo a imprimir:" 30
send_keys Escape
wait_exit 30 >/dev/null
grep -q "^synth .*vozes" "$TRACE" || fail "the built-in voice did not say the reason"
[ "$(grep -c "^speak A voz espeak-ng" "$TRACE")" = 1 ] || fail "the reason was said more than once"
grep -qxF "foliante: $reason" "$SIDE/stderr" || fail "standard error: $(cat "$SIDE/stderr")"
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit"

# 5. One voice for everything: with espeak-ng chosen the echo of a typed
# key, the time and the date are said by espeak-ng, not by the recordings;
# SONSGRAVADOS=S keeps the recordings.
cp "$src/exemplos/amostra.txt" "$WORK/amostra.txt"
for keep in N S; do
  write_ini VOZ=0 TIPOSAPI=4 "SONSGRAVADOS=$keep"
  start_foliante amostra.txt
  wait_screen "Posso usar a configuração habitual ?" 30
  send_keys n
  wait_screen "Quantas cópias ?" 30
  wait_trace "^engine espeak-ng Quantas c" 30
  send_keys 7
  wait_trace '^char 7$' 20
  send_keys F8
  wait_trace '^(engine espeak-ng .* horas?( |$)|play .*/_horas?\.wav)' 20
  send_keys C-F8
  wait_trace '^(engine espeak-ng (domingo|segunda|terça|quarta|quinta|sexta|sábado).* de .* mil|play .*/_mil\.wav)' 20
  if [ "$keep" = N ]; then
    sed -n '/^char 7$/,$p' "$TRACE" | grep -qx 'engine espeak-ng sete' || fail "the typed 7 did not reach espeak-ng"
    grep -q '^play .*/letras/' "$TRACE" && fail "a recording was played with espeak-ng chosen"
  else
    grep -qx 'speak sete' "$TRACE" && fail "SONSGRAVADOS=S: espeak-ng said the 7"
    grep -q '^play .*/letras/_horas\?\.wav$' "$TRACE" || fail "SONSGRAVADOS=S: the time was not played"
  fi
  send_keys Escape
  tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit"
done

# 6. speech-dispatcher: VOZ=0 and a tag set the language and leave the
# user's voice alone; a name chooses that voice. The daemon's sound goes into
# a file (ALSA's file plug-in), for the measures of 7.
DAEMON_SOUND=$SIDE/speechd.raw
if command -v speech-dispatcher >/dev/null; then
  SPEECHD_SOUND_FILE=$DAEMON_SOUND "$SPEECHD" start "$DAEMON" 5 >/dev/null ||
    fail "the private speech-dispatcher did not start"
  export SPEECHD_ADDRESS=unix_socket:$DAEMON/speechd.sock
  LOG=$DAEMON/log/speech-dispatcher.log
  for voz in 0 pt-br "Portuguese (Brazil)"; do
    write_ini "VOZ=$voz" TIPOSAPI=5
    : >"$LOG"
    falar --voz dispatcher "$SENTENCE" 2>"$SIDE/err" || fail "VOZ=$voz: exit $? $(cat "$SIDE/err")"
    grep -qF "$SENTENCE" "$LOG" || fail "VOZ=$voz: the daemon never got the text"
    if [ "$voz" = "Portuguese (Brazil)" ]; then
      grep -q "DATA:|SET SELF SYNTHESIS_VOICE Portuguese (Brazil)" "$LOG" || fail "the named voice was not set"
    else
      grep -q "DATA:|SET SELF LANGUAGE pt-BR" "$LOG" || fail "VOZ=$voz: the language was not set"
      grep -q "DATA:|SET SELF SYNTHESIS_VOICE" "$LOG" && fail "VOZ=$voz: the user's voice was overridden"
    fi
  done
else
  echo "speech-dispatcher is not installed: its cases skipped"
fi

# 7. Speed and level in step: each speed level 1..5 makes the same sentence
# shorter in every voice, by about the built-in voice's steps, and every
# voice speaks within 2 dB of the built-in voice (RMS over the speech
# frames: 20 ms frames within 35 dB of the loudest).
measure() { python3 "$HERE/audio_capture.py" measure "$@"; }
TEXT="Esta frase serve para medir a velocidade e o nível da fala de cada voz, com calma."
write_ini VOZ=0 TIPOSAPI=4
voices="interna espeak"
[ -f "$DATA/mbrola/br4/br4" ] && voices+=" mbrola"
declare -A seconds level
for voice in $voices; do
  for speed in 1 2 3 4 5; do
    LD_LIBRARY_PATH=$BUILD/lib falar --voz "$voice" --velocidade "$speed" "$TEXT" -o "$WORK/v.wav" ||
      fail "$voice at speed $speed: exit $?"
    read -r seconds["$voice$speed"] level["$voice$speed"] < <(measure "$WORK/v.wav")
  done
done
if [ -S "$DAEMON/speechd.sock" ]; then
  voices+=" dispatcher"
  write_ini VOZ=0 TIPOSAPI=5
  for speed in 1 2 3 4 5; do
    from=$(stat -c %s "$DAEMON_SOUND" 2>/dev/null || echo 0)
    falar --voz dispatcher --velocidade "$speed" "$TEXT" || fail "dispatcher at speed $speed: exit $?"
    # The daemon's sound is written while it plays: wait until it stops growing.
    to=$from
    for _ in $(seq 50); do
      sleep 0.2
      now=$(stat -c %s "$DAEMON_SOUND")
      [ "$now" = "$to" ] && [ "$now" != "$from" ] && break
      to=$now
    done
    read -r seconds["dispatcher$speed"] level["dispatcher$speed"] < <(measure "$DAEMON_SOUND" "$from" "$to")
  done
fi
# The MBROLA voice's own VELOCIDADE -10..10 stays within half and twice the
# speed of 0.
if [ -f "$DATA/mbrola/br4/br4" ]; then
  for rate in -10 0 10; do
    write_ini VOZ=0 TIPOSAPI=3 "VELOCIDADE=$rate"
    LD_LIBRARY_PATH=$BUILD/lib falar --voz mbrola "$TEXT" -o "$WORK/v.wav" || fail "mbrola at rate $rate: exit $?"
    read -r seconds["rate$rate"] _ < <(measure "$WORK/v.wav")
  done
  echo "mbrola at VELOCIDADE -10, 0, 10: ${seconds[rate-10]} s ${seconds[rate0]} s ${seconds[rate10]} s"
  python3 -c "import sys; a, b, c = map(float, sys.argv[1:]); sys.exit(0 if 1.2 < a / b < 2.05 and 1.2 < b / c < 2.05 else 1)" \
    "${seconds[rate-10]}" "${seconds[rate0]}" "${seconds[rate10]}" || fail "the MBROLA voice's rates go past half and twice"
fi
base=${level[interna3]}
for voice in $voices; do
  line="$voice:"
  for speed in 1 2 3 4 5; do line+=" ${seconds[$voice$speed]} s"; done
  echo "$line; level ${level[${voice}3]} dB (built-in voice $base dB)"
  python3 - "$base" "${level[${voice}3]}" ${seconds[${voice}1]} ${seconds[${voice}2]} \
    ${seconds[${voice}3]} ${seconds[${voice}4]} ${seconds[${voice}5]} <<'EOF' || fail "$voice: speed or level out of step"
import sys
base, level, *s = map(float, sys.argv[1:])
ok = abs(level - base) <= 2
# Every step shorter, and levels 1 and 5 within a fifth of the built-in
# voice's own ratios to level 3 (1.44 and 0.60).
ok = ok and all(a > b for a, b in zip(s, s[1:]))
ok = ok and 1.15 < s[0] / s[2] < 1.75 and 0.48 < s[4] / s[2] < 0.72
sys.exit(0 if ok else 1)
EOF
done
echo "voices: all passed"
