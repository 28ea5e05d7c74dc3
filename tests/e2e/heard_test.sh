#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the user must hear about the terminal and the machine, in a real
# terminal: an 80 x 24 terminal shows the 24 rows around the cursor and the
# job goes on; a terminal made too small says so aloud, and the screen comes
# back when it is large again; no sound device, and a rough copy that cannot
# be written, are shown, written to standard error and (for the rough copy)
# beeped and said.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
rows() { screen_text | wc -l; }
printf 'Um texto para um terminal pequeno.\n' >"$WORK/texto.txt"

# 1. 80 x 24: the dialogue runs past row 24 of the screen and the current
# question is always in view; nothing says the terminal is too small.
FOLIANTE_ROWS=24 FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
job_questions "" N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys S
for q in "Tamanho da fonte a usar" "Tamanho da fonte do rodapé" "Qual o espacejamento" \
  "Primeira linha a imprimir" "Última linha a imprimir" "Primeira coluna a imprimir" \
  "Última coluna a imprimir"; do
  wait_screen "$q"
  send_keys Enter
done
for q in "Posso ajustar automaticamente" "Separo sílabas" "Alinho o texto" "Guardo esses valores"; do
  wait_screen "$q"
  send_keys N
done
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
# The 25th row, where the cursor stands after the last message, is in view:
# the terminal's last row, with "Fim de trabalho" just above it.
[ "$(tmux -L "$SOCKET" capture-pane -p | sed -n 23p)" = "Fim de trabalho" ] ||
  fail "24 rows: the view did not follow the cursor"
[ -z "$(tmux -L "$SOCKET" capture-pane -p | sed -n 24p | tr -d ' ')" ] || fail "24 rows: last row"
[ "$(wait_exit)" = 0 ] || fail "24 rows: exit code $(cat "$WORK/exit")"
grep -q "precisa de um terminal" "$TRACE" && fail "24 rows: called too small"
[ -f "$WORK/texto.pdf" ] || fail "24 rows: nothing printed"
rm -f "$WORK/texto.pdf"
restart

# 2. Made too small during the dialogue: said aloud (in the trace and in
# the captured sound); made large again, the dialogue is back on screen.
FOLIANTE_ENV="$NO_CUPS" start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
tmux -L "$SOCKET" resize-window -x 60 -y 20
wait_screen "de 80 colunas por 24 linhas."
wait_trace "^speak O FOLIANTE precisa de um terminal de 80 colunas por 24 linhas. Este tem 60 colunas e 20 linhas. Aumente a janela.$"
tmux -L "$SOCKET" resize-window -x 80 -y 24
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(grep -c "^speak O FOLIANTE precisa de um terminal" "$TRACE")" = 1 ] || fail "too small: said more than once"
rm -f "$WORK/texto.pdf"
restart

# 3. No sound device: the program still works, and says why it is silent
# on the screen and on standard error.
FOLIANTE_ENV="$NO_CUPS SDL_AUDIODRIVER=semsom" start_foliante texto.txt
wait_screen "Não há saída de som: o programa segue em silêncio"
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
grep -q "^message IMSEMSOM" "$TRACE" || fail "no sound: not in the trace"
grep -qx "Não há saída de som: o programa segue em silêncio" "$SIDE/stderr" ||
  fail "no sound: not on standard error: $(cat "$SIDE/stderr")"
rm -f "$WORK/texto.pdf"
restart

# 4. A rough copy that cannot be written: printing goes on, and the user is
# told where it could not be written, with the warning tone.
# The sound is captured across the device's openings (real-time pacing).
sed -i '/^\[FOLIANTE\]/a RASCUNHO=/proc/rascunho' "$SYSDIR/AUDIRA.INI"
FIFO=$SIDE/audio.fifo
SOUND=$SIDE/sound.raw
python3 "$(dirname "$0")/audio_capture.py" record "$FIFO" "$SOUND" &
CAPTURE_PID=$!
trap 'kill $CAPTURE_PID 2>/dev/null; cleanup' EXIT
for _ in $(seq 50); do [ -p "$FIFO" ] && break; sleep 0.05; done
FOLIANTE_ENV="$NO_CUPS SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$FIFO" start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
screen_text | grep -qF "Não foi possível gravar o rascunho em /proc/rascunho" ||
  fail "rough copy: not shown"
grep -qx "Não foi possível gravar o rascunho em /proc/rascunho" "$SIDE/stderr" ||
  fail "rough copy: not on standard error"
grep -qx "speak /proc/rascunho" "$TRACE" || fail "rough copy: the place not said"
grep -q "^message IMRASCUN" "$TRACE" && fail "rough copy: claimed to be written"
[ -f "$WORK/texto.pdf" ] || fail "rough copy: the job did not go on"
# The warning tone's wave, a falling and rising step of 16 every sample.
python3 - "$SOUND" <<'PY' || fail "rough copy: no warning tone was played"
import sys
data = open(sys.argv[1], "rb").read()
assert bytes([128, 112, 96, 80, 64, 80, 96, 112]) * 8 in data, "no warning tone"
PY
echo "PASS"
