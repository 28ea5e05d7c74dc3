#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The print settings dialogue as a user answers it in a real terminal: the
# first run's defaults, Enter at the first question, every question answered
# and saved, and the two ways of giving up. No print service: the job goes
# to the PDF destination beside the text.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
# The lines of section FOLIANTE of AUDIRA.INI, one per line.
section() { awk '/^\[/{inside = ($0 == "[FOLIANTE]"); next} inside && NF' "$SYSDIR/AUDIRA.INI"; }
# Every line outside section FOLIANTE.
outside() { awk '/^\[/{inside = ($0 == "[FOLIANTE]")} !inside' "$SYSDIR/AUDIRA.INI"; }
answer() { send_keys "$1" Enter; }
# The ten settings as the section holds them: the first run's defaults,
# each KEY=VALUE argument in place of its key's.
settings() {
  local line kv
  for line in TamFonte=12 TamFonteRodape=10 PrimeiraLinha=2 UltimaLinha=56 PrimeiraColuna=9 \
    UltimaColuna=78 Espacejamento=1 AutoFormata=SIM Alinhamento=SIM SeparaSilabas=SIM; do
    for kv in "$@"; do [ "${kv%%=*}" = "${line%%=*}" ] && line=$kv; done
    echo "$line"
  done
}
# The section's first line: where the program found its data.
dir_line() { echo "DIRFOLIANTE=$(sed -n 's/^DIRFOLIANTE=//p' "$SYSDIR/AUDIRA.INI")"; }

printf 'Um texto curto para imprimir.\nCom duas linhas.\n' >"$WORK/texto.txt"

# 1. A first run: the section is created with the default values before the
# first question, and Enter prints at once with them.
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
expected="$(dir_line)
$(settings)"
[ "$(section)" = "$expected" ] || fail "first-run section: $(section)"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
keys=$(trace_keys)
[[ "$keys" == "IMINIC IMHABITU IMPREIMP IMINIFRM "* ]] || fail "Enter asked more: $keys"
[[ "$keys" == *" IMFIMTRA" ]] || fail "the job did not end: $keys"
grep -qx "printer-start Arquivo PDF" "$TRACE" || fail "printing did not start"
[ -f "$WORK/texto.pdf" ] || fail "nothing printed"
restart

# 2. "N", then every question answered: two copies of pages 1 to 5
# numbered from 3, the printer kept, new physical settings saved.
before_outside=$(outside)
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys N
wait_screen "Quantas cópias ?"
answer 2
wait_screen "Quantas cópias ? 2"
wait_screen "Página inicial a imprimir (sugiro 1):"
answer 1
wait_screen "Página final (sugiro 9999):"
answer 5
wait_screen "Número a imprimir na página inicial (sugiro 1):"
answer 3
wait_screen "Deseja trocar impressora padrão do AUDIRA ?"
send_keys N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys S
wait_screen "Tamanho da fonte a usar (sugiro 12):"
answer 10
wait_screen "Tamanho da fonte do rodapé (sugiro 10):"
answer 8
wait_screen "Qual o espacejamento (1, 2 ou 3) ?  (sugiro 2):"
answer 2
wait_screen "Primeira linha a imprimir (sugiro 2):"
send_keys Enter
# 12 / 10 x 54 / 1.5 = 43.2; 12 / 10 x 9 = 10.8; 12 / 10 x 78 = 93.6
wait_screen "Última linha a imprimir (sugiro 43):"
answer 40
wait_screen "Primeira coluna a imprimir (sugiro 10):"
answer 10
wait_screen "Última coluna a imprimir (sugiro 93):"
answer 90
wait_screen "Posso ajustar automaticamente os parágrafos ?"
send_keys N
wait_screen "Separo sílabas no final da linha ?"
send_keys S
wait_screen "Alinho o texto à direita ?"
send_keys N
wait_screen "Guardo esses valores como novos padrões ?"
send_keys S
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
[ "$(wait_exit)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
screen_text | grep -qx "Primeira linha a imprimir (sugiro 2):" || fail "Enter changed the line"
expected="$(dir_line)
$(settings TamFonte=10 TamFonteRodape=8 UltimaLinha=40 PrimeiraColuna=10 UltimaColuna=90 \
  Espacejamento=2 AutoFormata=NAO Alinhamento=NAO)"
[ "$(section)" = "$expected" ] || fail "saved section: $(section)"
[ "$(outside)" = "$before_outside" ] || fail "other lines of AUDIRA.INI changed"
# Two copies of a one-page text: two pages in one document.
pdfinfo "$WORK/texto-1.pdf" | grep -Eq '^Pages: +2$' || fail "two copies were not printed"
restart

# 3. The saved values are the usual ones now: Enter uses them, asks nothing.
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Enter
wait_screen "Fim de trabalho"
[ "$(section | grep -c '^TamFonte=10$')" = 1 ] || fail "the saved font size is gone"
restart

# 4. Esc at the first question gives up.
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
send_keys Escape
wait_screen "Programa cancelado"
[ "$(wait_exit)" = 1 ] || fail "exit code $(cat "$WORK/exit")"
[ "$(trace_keys)" = "IMINIC IMHABITU IMPROCAN" ] || fail "trace keys: $(trace_keys)"
restart

# 5. "N" at the last question gives up; nothing was printed or saved.
saved=$(cat "$SYSDIR/AUDIRA.INI")
rm -f "$WORK/texto"*.pdf
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
job_questions "" N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys N
wait_screen "Posso imprimir agora ?"
send_keys N
wait_screen "Programa cancelado"
[ "$(wait_exit)" = 1 ] || fail "exit code $(cat "$WORK/exit")"
[ "$(cat "$SYSDIR/AUDIRA.INI")" = "$saved" ] || fail "AUDIRA.INI changed"
ls "$WORK"/texto*.pdf >/dev/null 2>&1 && fail "something was printed"
restart

# 6. A read-only AUDIRA.INI: saving is refused with a message, the file
# stays whole and the job still prints.
chmod 444 "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
job_questions "" N
wait_screen "Deseja configurar padrões físicos de impressão ?"
send_keys S
for question in "Tamanho da fonte a usar" "Tamanho da fonte do rodapé" "Qual o espacejamento" \
  "Primeira linha a imprimir" "Última linha a imprimir" "Primeira coluna a imprimir" \
  "Última coluna a imprimir"; do
  wait_screen "$question"
  answer 14
done
wait_screen "Posso ajustar automaticamente os parágrafos ?"
send_keys Enter
wait_screen "Separo sílabas no final da linha ?"
send_keys Enter
wait_screen "Alinho o texto à direita ?"
send_keys Enter
wait_screen "Guardo esses valores como novos padrões ?"
send_keys S
wait_screen "Erro ao criar arquivo."
wait_screen "Posso imprimir agora ?"
send_keys S
wait_screen "Fim de trabalho"
[ "$(cat "$SYSDIR/AUDIRA.INI")" = "$saved" ] || fail "the read-only AUDIRA.INI changed"
chmod 644 "$SYSDIR/AUDIRA.INI"
restart

# 7. An AUDIRA.INI without section FOLIANTE gets it, with the ten defaults
# at the end of the file, and keeps everything else.
outside >"$WORK/sem-foliante"
cp "$WORK/sem-foliante" "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV=$NO_CUPS start_foliante texto.txt
wait_screen "Posso usar a configuração habitual ?"
expected=$(settings)
[ "$(section)" = "$expected" ] || fail "created section: $(section)"
[ "$(outside)" = "$(cat "$WORK/sem-foliante")" ] || fail "other lines of AUDIRA.INI changed"
send_keys Escape
wait_screen "Programa cancelado"
echo "dialogue: all passed"
