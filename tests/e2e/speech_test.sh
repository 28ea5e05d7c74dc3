#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program heard: a whole print job's dialogue spoken through SDL's disk
# audio driver, a recorded message played instead of the synthesised text,
# and the start-up failure of a missing voice database.
FOLIANTE=$1
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/terminal_lib.sh"

DATA=$(dirname "$FOLIANTE")/data
# SDL's disk driver announces itself on standard error, which would land on
# the terminal's screen: the program's standard error goes to a file.
REAL=$FOLIANTE
FOLIANTE=$WORK/foliante
printf '#!/bin/sh\nexec %q "$@" 2>>%q\n' "$REAL" "$WORK/stderr" >"$FOLIANTE"
chmod +x "$FOLIANTE"
FIFO=$WORK/audio.fifo
SOUND=$WORK/sound.raw
MSGS=$WORK/mensagens
mkdir -p "$MSGS"
printf 'Um texto curto para imprimir.\n' >"$WORK/texto.txt"

trap 'stop_capture; cleanup' EXIT

# The system directory's AUDIRA.INI: the shipped one, with the program's
# recordings in $MSGS and the PDF destination as the printer.
write_ini() {
  sed "s|@DADOS@|$DATA|g" "$DATA/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
  sed -i "s|^DIRFOLIANTE=.*|DIRFOLIANTE=$MSGS|" "$SYSDIR/AUDIRA.INI"
  grep -q '^DIRFOLIANTE=' "$SYSDIR/AUDIRA.INI" || fail "template has no DIRFOLIANTE"
  sed -i "s|^\[FOLIANTE\]|[FOLIANTE]\nIMPRESSORA=Arquivo PDF|" "$SYSDIR/AUDIRA.INI"
}

# Every message of the trace is heard once: its recording or its text given
# to the synthesiser, never both.
check_each_message_heard() {
  python3 - "$TRACE" "$MSGS" <<'EOF' || fail "a message was not heard as it should be"
import sys
trace, msgs = sys.argv[1], sys.argv[2]
lines = open(trace, encoding="utf-8").read().splitlines()
ok = True
for i, line in enumerate(lines):
    if not line.startswith("message "):
        continue
    key, text = line[8:].split(" ", 1)
    following = []
    for later in lines[i + 1:]:
        if later.startswith("message "):
            break
        following.append(later)
    recorded = any(l == "play %s/%s.wav" % (msgs, key) for l in following)
    spoken = ("speak " + text) in following and any(l.startswith("synth ") for l in following)
    if recorded == spoken:
        print("%s: recorded=%s spoken=%s" % (key, recorded, spoken))
        ok = False
sys.exit(0 if ok else 1)
EOF
}

# 1. The whole dialogue of a print job, every prompt heard.
write_ini
start_capture
FOLIANTE_ENV="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$FIFO CUPS_SERVER=/nao/ha/cups"
start_foliante "$WORK/texto.txt"
heard_dialogue
wait_screen "Fim de trabalho" 60
[ "$(wait_exit 60)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
heard_since_mark "Fim de trabalho"
keys=$(trace_keys)
[ "${keys%% *}" = IMINIC ] && [ "${keys##* }" = IMFIMTRA ] || fail "trace keys: $keys"
check_each_message_heard
stop_capture
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit" "$WORK/texto.pdf"

# 2. A recording of "Fim de trabalho" is played instead of the text.
python3 -c "
import struct, sys
n = 4000
data = bytes(128 + (40 if i % 20 < 10 else -40) for i in range(n))
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', 36 + n) + b'WAVEfmt ' +
    struct.pack('<IHHIIHH', 16, 1, 1, 11025, 11025, 1, 8) + b'data' + struct.pack('<I', n) + data)
" "$MSGS/IMFIMTRA.wav"
start_capture
start_foliante "$WORK/texto.txt"
wait_screen "Posso usar a configuração habitual ?" 30
send_keys s
wait_screen "Fim de trabalho" 60
[ "$(wait_exit 60)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
wait_quiet
grep -qxF "play $MSGS/IMFIMTRA.wav" "$TRACE" || fail "the recording was not played"
grep -qxF "speak Fim de trabalho" "$TRACE" && fail "the text was synthesised as well"
check_each_message_heard
stop_capture
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit" "$MSGS/IMFIMTRA.wav"

# 3. A voice database that is not there: the two lines, then the end after
# Enter, and nothing else said.
write_ini
sed -i '/^DIFONES[0-9]*=/d' "$SYSDIR/AUDIRA.INI"
if grep -q '^\[SINTETIZADOR\]' "$SYSDIR/AUDIRA.INI"; then
  sed -i 's|^\[SINTETIZADOR\]|[SINTETIZADOR]\nDIFONES1=nenhum\nDIFONES2=nenhum\nDIFONES3=nenhum\nDIFONES4=nenhum\nDIFONES5=nenhum|' "$SYSDIR/AUDIRA.INI"
else
  printf '[SINTETIZADOR]\nDIFONES1=nenhum\nDIFONES2=nenhum\nDIFONES3=nenhum\nDIFONES4=nenhum\nDIFONES5=nenhum\n' >>"$SYSDIR/AUDIRA.INI"
fi
FOLIANTE_ENV="CUPS_SERVER=/nao/ha/cups"
start_foliante "$WORK/texto.txt"
wait_screen "Banco de dados de voz: nenhum"
screen_text | grep -qx "Erro de inicialização: 1" || fail "the error line"
sleep 1
[ -s "$WORK/exit" ] && fail "ended before Enter"
send_keys Enter
[ "$(wait_exit)" = 1 ] || fail "exit code $(cat "$WORK/exit")"
grep -q '^message ' "$TRACE" 2>/dev/null && fail "a message was said after the failed start"
tmux -L "$SOCKET" kill-server; rm -f "$TRACE" "$WORK/exit"

# 4. The line editor's speech keys: F8 says the time, Ctrl+F8 the date, F4
# switches the echo of typed keys off and on, Ctrl+F4 and a digit change the
# speed, which the pauses of the next prompts follow.
write_ini
LETRAS="$DATA/som/letras"
colon5=$(sed -n 's/^PAUSADOISPONTOS5=//p' "$SYSDIR/AUDIRA.INI")
colon3=$(sed -n 's/^PAUSADOISPONTOS3=//p' "$SYSDIR/AUDIRA.INI")
[ -n "$colon5" ] && [ "$colon5" != "$colon3" ] || fail "the template's pauses do not tell levels 3 and 5 apart"
start_capture
FOLIANTE_ENV="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$FIFO CUPS_SERVER=/nao/ha/cups"
start_foliante "$WORK/texto.txt"
wait_screen "Posso usar a configuração habitual ?" 30
send_keys n
wait_screen "Quantas cópias ?" 30
send_keys F8
wait_trace "^play $LETRAS/_horas?\.wav$" 20
send_keys C-F8
wait_trace "^play $LETRAS/_(Domingo|Segunda|Terca|Quarta|Quinta|Sexta|Sabado)\.wav$" 20
wait_trace "^play $LETRAS/_mil\.wav$" 20
send_keys F4
wait_trace "^play $LETRAS/_FALDLG\.wav$"
send_keys 2
wait_screen "Quantas cópias ? 2"
send_keys F4
wait_trace "^play $LETRAS/_FALACI\.wav$"
sed -n '/_FALDLG/,/_FALACI/p' "$TRACE" | grep -q '^char 2$' && fail "a key was echoed with the echo off"
send_keys 3
wait_trace '^char 3$'
send_keys C-F4
wait_trace "^play $LETRAS/_VELOC\.wav$"
send_keys 5
wait_trace '^char 5$'
# The digit is read while more keys wait: Enter only once its sound is over.
wait_quiet
send_keys Enter
wait_screen "Página inicial a imprimir" 30
wait_trace '^synth sugiro$' 30
sed -n '/^message IMSUGIRO/,$p' "$TRACE" | grep -qx "pause $colon5" \
  || fail "the pause after the new speed is not level 5's"
sed -n '/^message IMSUGIRO/,$p' "$TRACE" | grep -qx "pause $colon3" \
  && fail "a pause of level 3 after the speed change"
stop_capture
echo "speech: all passed"
