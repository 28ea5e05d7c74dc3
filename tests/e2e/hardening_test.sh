#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program under hostile conditions, run as a user runs it: the terminal
# taken away, termination asked for while it is busy, a rough copy that is
# the text itself, names that are not UTF-8. Each case must end in order:
# no crash, no hang, the user's files whole.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"
REAL=$(realpath "$FOLIANTE")
# A program left running by a case is gone before the next case starts, so
# that its exit is never taken for the next one's.
restart() {
  tmux -L "$SOCKET" kill-server 2>/dev/null
  local i pid
  pid=$(cat "$SIDE/pid" 2>/dev/null)
  for ((i = 0; i < 100 && ${pid:-0} > 0; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$TRACE" "$WORK/exit" "$SIDE/status" "$SIDE/pid"
}

# The program's own exit status and process id, also when the terminal and
# the shell around it go away: the wrapper does not hang up with them.
WRAP=$SIDE/wrap.sh
cat >"$WRAP" <<WRAPPER
#!/usr/bin/env bash
trap '' HUP
"$REAL" "\$@" &
echo \$! >"$SIDE/pid"
wait \$!
echo \$? >"$SIDE/status"
WRAPPER
chmod +x "$WRAP"
FOLIANTE=$WRAP

wait_status() {
  poll "${1:-20}" test -s "$SIDE/status" || {
    kill -9 "$(cat "$SIDE/pid")" 2>/dev/null
    fail "the program did not end"
  }
  cat "$SIDE/status"
}
# 129..254: the shell's way of saying that a signal ended the process (the
# program's own "cancelled" is 255).
killed_by_signal() { [ "$1" -gt 128 ] && [ "$1" -lt 255 ]; }
no_sanitizer_report() {
  ! grep -qE 'AddressSanitizer|runtime error|LeakSanitizer' "$SIDE/stderr" ||
    fail "$1: $(grep -m3 -E 'ERROR|runtime error' "$SIDE/stderr")"
}
# A text long enough to keep the formatter busy for a while.
long_text() {
  python3 -c "
import sys
para = ' '.join(['palavra%d' % i for i in range(60)])
sys.stdout.write((para + '\n\n') * $1)" >"$2"
}

# 1. The terminal goes away at a question and while formatting: the program
# ends at once and in order, the PDF is whole or not there at all.
printf 'Uma linha.\n' >"$WORK/curto.txt"
long_text 40000 "$WORK/longo.txt"
for when in question formatting; do
  restart
  rm -f "$WORK"/*.pdf
  if [ $when = question ]; then
    FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante curto.txt
    wait_screen "Posso usar a configuração habitual ?"
  else
    FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante longo.txt
    wait_screen "Posso usar a configuração habitual ?"
    send_keys Enter
    wait_screen "Formatando o texto"
  fi
  tmux -L "$SOCKET" kill-server
  status=$(wait_status 20)
  killed_by_signal "$status" && fail "terminal gone at the $when: killed by signal $((status - 128))"
  no_sanitizer_report "terminal gone at the $when"
  ls -A "$WORK" | grep -q '^\.foliante-' && fail "a temporary PDF is left"
  for pdf in "$WORK"/*.pdf; do
    [ -e "$pdf" ] || continue
    pdfinfo "$pdf" >/dev/null 2>&1 || fail "a partial PDF is left: $pdf"
  done
done

# 2. Termination asked for while the program is busy formatting: acted on
# within moments, not after the text.
for sig in TERM HUP; do
  restart
  FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante longo.txt
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_screen "Formatando o texto"
  kill -$sig "$(cat "$SIDE/pid")"
  status=$(wait_status 5)
  killed_by_signal "$status" && fail "SIG$sig: killed by signal $((status - 128))"
  no_sanitizer_report "SIG$sig"
  grep -q '^job-end' "$TRACE" && fail "SIG$sig: the job was finished anyway"
done

# 3. The rough copy's name leads to the text itself: the text stays as it
# was, is printed, and the user hears why there is no rough copy.
printf 'Texto que não pode ser perdido.\nSegunda linha.\n' >"$WORK/valioso.txt"
cp "$WORK/valioso.txt" "$SIDE/valioso.orig"
for how in argument setting; do
  restart
  rm -f "$WORK"/*.pdf "$WORK/home/rascunho"
  if [ $how = setting ]; then
    sed -i "/^\[FOLIANTE\]/a RASCUNHO=$WORK/valioso.txt" "$SYSDIR/AUDIRA.INI"
    target=$WORK/valioso.txt
    FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante valioso.txt
  else
    [ -f "$SYSDIR/AUDIRA.INI" ] && sed -i "/^RASCUNHO=/d" "$SYSDIR/AUDIRA.INI"
    cp "$SIDE/valioso.orig" "$WORK/home/rascunho"
    target=$WORK/home/rascunho
    FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante "$WORK/home/rascunho"
  fi
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_screen "Fim de trabalho" 30
  [ "$(wait_status 10)" = 0 ] || fail "rough copy by $how: exit $(cat "$SIDE/status")"
  cmp -s "$target" "$SIDE/valioso.orig" || fail "rough copy by $how: the text was changed"
  grep -q '^speak O rascunho não foi gravado' "$TRACE" || fail "rough copy by $how: not said"
  pdf=$(ls "$(dirname "$target")"/*.pdf 2>/dev/null | head -1)
  [ -n "$pdf" ] || fail "rough copy by $how: nothing printed"
  pdftotext "$pdf" - | grep -q "Segunda linha" || fail "rough copy by $how: the text is not printed"
done

# 4. A file whose name is not UTF-8, named on the command line or picked
# from the list, is found and printed.
mkdir -p "$WORK/latin"
odd=$(printf 'nome\xe7\xe3o\xff.txt')
printf 'Conteúdo do arquivo de nome estranho.\n' >"$WORK/latin/$odd"
for how in argument list; do
  restart
  rm -f "$WORK/latin"/*.pdf
  if [ $how = argument ]; then
    FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante "latin/$odd"
  else
    FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock" start_foliante
    wait_screen "Digite o nome do arquivo a imprimir:"
    send_keys "latin/*" Enter
    sleep 1
    send_keys Enter
  fi
  wait_screen "Posso usar a configuração habitual ?"
  grep -q '^message IMARQNAO' "$TRACE" && fail "name by $how: not found"
  send_keys Enter
  wait_screen "Fim de trabalho" 30
  [ "$(wait_status 10)" = 0 ] || fail "name by $how: exit $(cat "$SIDE/status")"
  pdftotext "$WORK"/latin/*.pdf - | grep -q "nome estranho" || fail "name by $how: not printed"
done

# 5. What the voice needs is missing or broken: the user hears the beep and
# the reason (in the fallback voice), reads it on the screen and on
# standard error, and Enter ends the program. An empty AUDIRA.INI is made
# anew like a missing one.
DATA=$(dirname "$REAL")/data
mkdir -p "$WORK/sem-regras"
cp "$DATA"/som/difones/*.IND "$DATA"/som/difones/*.DIF "$DATA"/som/difones/portug.exc "$WORK/sem-regras/"
sysdir_saved=$SYSDIR
for what in empty database rules binary sysdir; do
  restart
  SYSDIR=$sysdir_saved
  rm -f "$SYSDIR/AUDIRA.INI"
  env_extra=""
  case $what in
    empty) : >"$SYSDIR/AUDIRA.INI" ;;
    database) sed "s|@DADOS@|$DATA|g; s|^DIFONES3=.*|DIFONES3=XYZ|" "$DATA/audira.ini.padrao" \
        >"$SYSDIR/AUDIRA.INI"
      want="Não foi encontrado: .*XYZ.IND" ;;
    rules) sed "s|@DADOS@|$DATA|g; s|^DIRDIFONES=.*|DIRDIFONES=$WORK/sem-regras|" "$DATA/audira.ini.padrao" \
        >"$SYSDIR/AUDIRA.INI"
      want="Não foi encontrado: .*regras.rgr" ;;
    binary) head -c 4000 /dev/urandom | tr -d '\n[=' >"$SYSDIR/AUDIRA.INI"
      want="Nenhum banco de dados de voz" ;;
    sysdir) env_extra="AUDIRA_SYSDIR=/proc/nao-ha/audira"
      want="A pasta de configuração não pôde ser criada" ;;
  esac
  FOLIANTE_ENV="CUPS_SERVER=$WORK/nenhum.sock $env_extra" start_foliante curto.txt
  if [ $what = empty ]; then
    wait_screen "Posso usar a configuração habitual ?"
    grep -q '^DIFONES3=' "$SYSDIR/AUDIRA.INI" || fail "the empty AUDIRA.INI was not made anew"
    send_keys Escape
    wait_status 20 >/dev/null
    continue
  fi
  wait_screen "Erro de inicialização" 20
  screen_text | grep -qE "$want" || fail "$what: the screen does not say why: $want"
  # The trace lives in the system directory's parent, which the sysdir
  # case cannot create: there only standard error and the exit tell.
  if [ $what != sysdir ]; then
    wait_trace '^beep' 10
    wait_trace '^fallback-voice Erro ao iniciar a voz' 20
  fi
  send_keys Enter
  status=$(wait_status 20)
  [ "$status" = 1 ] || fail "$what: exit $status"
  grep -qE "^foliante: $want" "$SIDE/stderr" || fail "$what: not on standard error: $(cat "$SIDE/stderr")"
  no_sanitizer_report "$what"
done
SYSDIR=$sysdir_saved

echo "PASS"
