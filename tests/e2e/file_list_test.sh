#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Choosing the file to print from the spoken list, in a real terminal: the
# beginning of a name and Tab list the matching files below the prompt, the
# arrows move, Enter prints the chosen file, Esc gives up, and the screen
# under the list comes back.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
row() { screen_text | sed -n "$1p"; }
PROMPT="Digite o nome do arquivo a imprimir:"

for name in relatorio.txt resumo.txt carta.txt .escondido.txt; do
  printf 'Arquivo %s para imprimir.\n' "$name" >"$WORK/$name"
done
printf 'Texto com acentos no nome.\n' >"$WORK/relação.txt"
mkdir "$WORK/relatorios"

# 1. "re" and Tab: the files that begin so, sorted with the accents folded,
# listed from the answer's column; Down and Enter print the second one.
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "$PROMPT"
[ "$(row 3)" = "$PROMPT" ] || fail "the prompt is not on row 3: $(row 3)"
send_keys r e Tab
wait_trace "^speak relação.txt$"
[ "$(row 3)" = "$PROMPT  relação.txt" ] || fail "first list row: $(row 3)"
[ "$(row 4)" = "$(printf "%38s" "")relatorio.txt" ] || fail "second row: $(row 4)"
[ "$(row 5)" = "$(printf "%38s" "")resumo.txt" ] || fail "third row: $(row 5)"
[ -z "$(row 6)" ] || fail "rows below the last entry changed: $(row 6)"
screen_text | grep -q "relatorios" && fail "a directory was listed"
screen_text | grep -q "escondido" && fail "a hidden file was listed"
send_keys Down
wait_trace "^speak relatorio.txt$"
send_keys Enter
wait_screen "Posso usar a configuração habitual ?"
# The chosen name takes the place of the typed beginning, and is said.
[ "$(row 3)" = "$PROMPT relatorio.txt" ] || fail "the chosen name is not shown: $(row 3)"
[ "$(grep -cx "speak relatorio.txt" "$TRACE")" = 2 ] || fail "the chosen name was not said"
[ -z "$(row 5)" ] || fail "list rows left on the screen: $(row 5)"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
[ -f "$WORK/relatorio.pdf" ] || fail "the chosen file was not printed"
restart

# 2. A name with accents, typed in full and chosen from the list.
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "$PROMPT"
send_keys "rela" Tab
wait_trace "^speak relação.txt$"
send_keys Enter
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ -f "$WORK/relação.pdf" ] || fail "the file with accents was not printed"
restart

# 3. Esc in the list gives up; the list is gone from the screen.
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "$PROMPT"
send_keys Tab
wait_trace "^speak carta.txt$"
send_keys Up
wait_trace "^beep$"
send_keys Escape
wait_screen "Programa cancelado"
[ "$(wait_exit)" = 1 ] || fail "exit code $(cat "$WORK/exit")"
screen_text | grep -q "resumo.txt" && fail "the list was left on the screen"
[ "$(trace_keys)" = "IMINIC IMNOMARQ IMPROCAN" ] || fail "trace keys: $(trace_keys)"
restart

# 4. Tab in the list asks again; a typed name with Enter is taken as it is.
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "$PROMPT"
send_keys c Tab
wait_trace "^speak carta.txt$"
send_keys Tab
wait_trace "^click$"
send_keys "resumo.txt" Enter
wait_screen "Posso usar a configuração habitual ?"
send_keys Escape
wait_screen "Programa cancelado"
restart

# 5. The line editor's keys in the terminal: a selection made with Shift
# shows on grey and goes with Shift+Delete, Home and Delete remove the
# first character, and the edited name is the one printed.
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "$PROMPT"
send_keys x c a r t a . t x t Z Z
wait_screen "$PROMPT xcarta.txtZZ"
send_keys S-Left S-Left
for ((i = 0; i < 100; i++)); do
  screen_escapes | sed -n 3p | grep -q $'xcarta.txt\e\[[0-9;]*100mZZ' && break
  sleep 0.1
done
((i < 100)) || fail "the selection is not on grey"
send_keys S-DC
wait_screen "$PROMPT xcarta.txt"
# A plain Delete removes a selection too.
send_keys Y Y
wait_screen "$PROMPT xcarta.txtYY"
send_keys S-Left S-Left DC
for ((i = 0; i < 100; i++)); do
  [ "$(row 3)" = "$PROMPT xcarta.txt" ] && break
  sleep 0.1
done
((i < 100)) || fail "Delete did not remove the selection: $(row 3)"
send_keys Home DC End Enter
wait_screen "Posso usar a configuração habitual ?"
screen_text | grep -qx "$PROMPT carta.txt" || fail "the edited name: $(row 3)"
send_keys Enter
wait_screen "Fim de trabalho"
[ -f "$WORK/carta.pdf" ] || fail "the edited name was not printed"
restart

# 6. Nothing matches F2 or Tab: the warning tone, and the question stays
# with the name as typed; a name typed then is printed.
for key in F2 Tab; do
  FOLIANTE_ENV=$NO_CUPS start_foliante
  wait_screen "$PROMPT"
  send_keys x y z "$key"
  wait_trace "^beep$"
  sleep 0.3
  [ "$(row 3)" = "$PROMPT xyz" ] || fail "$key: the question is gone: $(row 3)"
  grep -q "^message IMPROCAN" "$TRACE" && fail "$key: the program gave up"
  send_keys C-y c a r t a . t x t Enter
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_screen "Fim de trabalho"
  [ -f "$WORK/carta.pdf" ] || fail "$key: the name typed after was not printed"
  rm -f "$WORK/carta.pdf"
  restart
done

# 7. A paste is read aloud: the field copied, blanked and pasted back.
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "$PROMPT"
send_keys r e s u m o . t x t C-c C-y
wait_trace "^play .*_CPOAPA"
send_keys C-v
wait_screen "$PROMPT resumo.txt"
wait_trace "^speak resumo.txt$"
send_keys Enter
wait_screen "Posso usar a configuração habitual ?"
send_keys Escape
wait_screen "Programa cancelado"
restart

# 8. F5 and a letter find a name that begins with it accented or in the
# other case: "o" finds "Ótimo.txt", which is then chosen and said.
rm -f "$WORK"/*.pdf
printf 'Um texto ótimo.\n' >"$WORK/Ótimo.txt"
FOLIANTE_ENV=$NO_CUPS start_foliante
wait_screen "$PROMPT"
send_keys Tab
wait_trace "^speak carta.txt$"
send_keys F5 o
wait_trace "^speak Ótimo.txt$"
send_keys Enter
wait_screen "Posso usar a configuração habitual ?"
[ "$(row 3)" = "$PROMPT Ótimo.txt" ] || fail "F5: the chosen name: $(row 3)"
[ "$(grep -cx "speak Ótimo.txt" "$TRACE")" = 2 ] || fail "F5: the chosen name was not said"
send_keys Enter
wait_screen "Fim de trabalho"
[ -f "$WORK/Ótimo.pdf" ] || fail "F5: the file found was not printed"
echo "file list: all passed"
