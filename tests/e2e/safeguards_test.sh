#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the program does when what it is given could harm the user's files,
# hold the user up or wear the machine out: a rough copy named after another
# file, a disk that fills up, a text that does not end, a print server that
# hangs, keys typed ahead, a flood of wrong commands. Each case is run as a
# user runs the program, in a terminal (tmux) with a private system folder.
#
# Usage: safeguards_test.sh FOLIANTE [CASE...] (all cases when none named).
# A full or read-only disk is a small tmpfs mounted in a private mount
# namespace: the script runs itself again under unshare when it can.
FOLIANTE=$1
shift
if [ -z "${SAFEGUARDS_NAMESPACE:-}" ] && command -v unshare >/dev/null; then
  flags=-m
  [ "$(id -u)" = 0 ] || flags=-rm
  if unshare $flags true 2>/dev/null; then
    SAFEGUARDS_NAMESPACE=1 exec unshare $flags "$0" "$FOLIANTE" "$@"
  fi
fi
. "$(dirname "$0")/terminal_lib.sh"
CASES=${*:-"rough_copy text_decoding typed_ahead standard_input falar_output print_server wrong_commands not_a_file settings_folder"}
REAL=$(realpath "$FOLIANTE")
export CUPS_SERVER=$WORK/nenhum.sock
NO_CUPS="CUPS_SERVER=$WORK/nenhum.sock"
CUPS_DIRS=()
stop_cups() {
  local d
  for d in "${CUPS_DIRS[@]}"; do
    kill -CONT "$(cat "$d/cupsd.pid" 2>/dev/null)" 2>/dev/null
    "$(dirname "$0")/cupsd.sh" stop "$d"
    rm -rf "$d"
  done
  cleanup
}
trap stop_cups EXIT

# A small file system of its own, full or read-only as the case needs;
# empty (and the case says so) where no mount namespace could be had.
small_disk() {  # dir size-in-KiB [ro]
  mkdir -p "$1"
  [ -n "${SAFEGUARDS_NAMESPACE:-}" ] || return 1
  mount -t tmpfs -o "size=${2}k" tmpfs "$1" 2>/dev/null || return 1
  [ "${3:-}" = ro ] && { mount -o remount,ro "$1" || return 1; }
  return 0
}
no_sanitizer_report() {
  ! grep -qE 'AddressSanitizer|runtime error|LeakSanitizer' "$SIDE/stderr" ||
    fail "$1: $(grep -m3 -E 'ERROR|runtime error' "$SIDE/stderr")"
}
set_rough() {
  sed -i "/^RASCUNHO=/d" "$SYSDIR/AUDIRA.INI"
  [ -n "$1" ] && sed -i "/^\[FOLIANTE\]/a RASCUNHO=$1" "$SYSDIR/AUDIRA.INI"
}
# One job of the usual settings on TEXT ($1) into the PDF file; waits for its end.
print_usual() {
  restart
  FOLIANTE_ENV="$NO_CUPS ${2:-}" start_foliante "$1"
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_screen "Fim de trabalho" "${3:-30}"
  [ "$(wait_exit 10)" = 0 ] || fail "$1: exit $(cat "$WORK/exit")"
  no_sanitizer_report "$1"
}
# The first run writes AUDIRA.INI.
first_run() {
  restart
  start_foliante
  wait_screen "Digite o nome do arquivo a imprimir:"
  send_keys Escape
  wait_exit 10 >/dev/null
  [ -f "$SYSDIR/AUDIRA.INI" ] || fail "no AUDIRA.INI after the first run"
}

# The rough copy never harms another file: the settings, a named pipe, the
# PDF, the last rough copy on a full disk; a long name is kept whole.
case_rough_copy() {
  first_run
  printf 'Primeira linha do texto.\nSegunda linha.\n' >"$WORK/texto.txt"

  # The settings file: its settings kept, the reason said, the job done, and
  # the next run speaks.
  set_rough "$SYSDIR/AUDIRA.INI"
  print_usual texto.txt
  grep -q "Segunda linha" "$SYSDIR/AUDIRA.INI" && fail "the rough copy wrote over AUDIRA.INI"
  grep -q '^DIFONES3=' "$SYSDIR/AUDIRA.INI" || fail "AUDIRA.INI lost its settings"
  grep -q '^speak O rascunho não foi gravado: .*AUDIRA.INI' "$TRACE" || fail "settings: not said"
  grep -q '^message IMRASCUN' "$TRACE" && fail "settings: a rough copy is announced"
  pdftotext "$WORK/texto.pdf" - | grep -q "Segunda linha" || fail "settings: not printed"
  rm -f "$WORK/texto.pdf"

  # A named pipe nobody reads: no hang, the reason said.
  mkfifo "$WORK/cano"
  set_rough "$WORK/cano"
  print_usual texto.txt "" 20
  grep -q '^speak O rascunho não foi gravado: não é um arquivo comum' "$TRACE" ||
    fail "pipe: not said"
  [ -p "$WORK/cano" ] || fail "pipe: replaced"
  rm -f "$WORK/texto.pdf"

  # A folder: left alone.
  mkdir -p "$WORK/pasta"
  set_rough "$WORK/pasta"
  print_usual texto.txt
  grep -q '^speak O rascunho não foi gravado: não é um arquivo comum' "$TRACE" ||
    fail "folder: not said"
  [ -d "$WORK/pasta" ] || fail "folder: replaced"

  # The PDF of an earlier job, and the name this job's PDF takes.
  cp "$WORK/texto.pdf" "$SIDE/old.pdf"
  for target in texto.pdf texto-1.pdf; do
    set_rough "$WORK/$target"
    print_usual texto.txt
    grep -q '^speak O rascunho não foi gravado: .*PDF' "$TRACE" || fail "$target: not said"
    pdfinfo "$WORK/$target" >/dev/null 2>&1 || fail "$target: the PDF was written over"
  done
  cmp -s "$WORK/texto.pdf" "$SIDE/old.pdf" || fail "the earlier PDF changed"
  rm -f "$WORK"/texto*.pdf

  # A long name, past 250 characters, is the name written to.
  long=$WORK/$(printf 'pasta-de-nome-comprido-%02d/' $(seq 1 12))
  mkdir -p "$long"
  set_rough "${long}rascunho.txt"
  ((${#long} > 300)) || fail "the long name is only ${#long} characters"
  print_usual texto.txt
  grep -q "Segunda linha" "${long}rascunho.txt" || fail "long name: not written there"
  grep -q '^message IMERRRAS' "$TRACE" && fail "long name: the rough copy failed"
  [ "$(find "$WORK" -name 'rascunho*' | wc -l)" = 1 ] || fail "long name: written elsewhere too"
  rm -f "$WORK"/texto*.pdf

  # A full disk: the last rough copy stays whole, the failure is said.
  if small_disk "$WORK/cheio" 256; then
    head -c 150000 /dev/zero | tr '\0' 'a' >"$WORK/cheio/rascunho"
    cp "$WORK/cheio/rascunho" "$SIDE/rough.orig"
    python3 -c "
import sys
sys.stdout.write(('palavra ' * 10 + '\n') * 3000)" >"$WORK/grande.txt"
    set_rough "$WORK/cheio/rascunho"
    print_usual grande.txt "" 60
    grep -q '^message IMERRRAS' "$TRACE" || fail "full disk: the failure is not said"
    cmp -s "$WORK/cheio/rascunho" "$SIDE/rough.orig" || fail "full disk: the old rough copy was cut"
    [ -z "$(find "$WORK/cheio" -mindepth 1 ! -name rascunho)" ] || fail "full disk: a temporary is left"
    pdfinfo "$WORK/grande.pdf" >/dev/null 2>&1 || fail "full disk: nothing printed"
    umount "$WORK/cheio"
  else
    echo "NOTE: no private tmpfs here; the full-disk case is not run"
  fi
  set_rough ""
}

# A UTF-8 text of 1 MB with one stray CP1252 byte is read as UTF-8, the
# stray byte as its character, and said once with its line; characters
# CP1252 lacks print as their look-alikes, or are counted and said.
case_text_decoding() {
  first_run
  python3 - "$WORK/acao.txt" <<'EOF2'
import sys
lines = ['Ação e coração, linha %d do texto.' % i for i in range(1, 30001)]
lines[1233] += ' caf\xe9'.encode('latin-1').decode('latin-1')
text = '\n'.join(lines).encode('utf-8')
text = text.replace('caf\xe9'.encode('utf-8'), b'caf\xe9')
text += '\nA ﬁcha: 3 − 2 → 1, x ≥ y e α.\n'.encode('utf-8')
open(sys.argv[1], 'wb').write(text)
EOF2
  (($(stat -c %s "$WORK/acao.txt") > 1000000)) || fail "the text is under 1 MB"
  print_usual acao.txt "" 120
  # Lines are joined into paragraphs and filled: read as one run of words.
  pdftotext "$WORK/acao.pdf" - | tr '\n' ' ' | tr -s ' ' >"$SIDE/acao.pdf.txt"
  grep -q "Ã" "$SIDE/acao.pdf.txt" && fail "the UTF-8 text was read as CP1252"
  grep -q "Ação e coração, linha 1234 do texto. café" "$SIDE/acao.pdf.txt" ||
    fail "the stray byte is not its character"
  grep -q "A ficha: 3 - 2 -> 1, x >= y e ?." "$SIDE/acao.pdf.txt" ||
    fail "look-alikes: $(grep -o "A .icha.\{30\}" "$SIDE/acao.pdf.txt")"
  [ "$(grep -c '^message IMNAOUTF' "$TRACE")" = 1 ] || fail "the stray byte is not said once"
  grep -qx 'speak 1, o primeiro na linha 1234' "$TRACE" || fail "the stray byte's line is not said"
  [ "$(grep -c '^message IMSEMCAR' "$TRACE")" = 1 ] || fail "the missing character is not said once"
  grep -qF 'speak 1; o primeiro, U+03B1, na linha 30001' "$TRACE" ||
    fail "the missing character is not named: $(grep -A3 IMSEMCAR "$TRACE" | grep '^speak')"
}

# Keys typed ahead past a beep are kept: Backspace in the empty name field
# (an error beep) and Ctrl+U (three beeps) followed at once by a name and
# Enter open that file.
case_typed_ahead() {
  printf 'Texto do arquivo abc.\n' >"$WORK/abc"
  for keys in BSpace C-u "BSpace BSpace C-u"; do
    restart
    FOLIANTE_ENV="$NO_CUPS" start_foliante
    wait_screen "Digite o nome do arquivo a imprimir:"
    # One write: every key is queued before the first beep is sounded.
    # shellcheck disable=SC2086
    send_keys $keys a b c Enter
    wait_screen "Posso usar a configuração habitual ?" 15
    grep -q '^beep' "$TRACE" || fail "$keys: no beep"
    send_keys Escape
    wait_exit 10 >/dev/null
    no_sanitizer_report "typed ahead after $keys"
  done
}

# "foliante -" with a pipe: the writer is $SIDE/writer.sh; the program's own
# status and process id land in $SIDE/status and $SIDE/pid.
PIPED=$SIDE/piped.sh
cat >"$PIPED" <<PIPED_END
#!/usr/bin/env bash
# The wrapper outlives a closed terminal, to tell how the program ended; the
# writer is not part of the program's job.
trap '' HUP
exec 3< <("$SIDE/writer.sh")
writer_pid=\$!
"$REAL" "\$@" <&3 3<&- &
echo \$! >"$SIDE/pid"
wait \$!
echo \$? >"$SIDE/status"
kill \$writer_pid 2>/dev/null
PIPED_END
chmod +x "$PIPED"
writer() {
  printf '#!/usr/bin/env bash\n%s\n' "$1" >"$SIDE/writer.sh"
  chmod +x "$SIDE/writer.sh"
}
start_piped() {
  restart
  rm -f "$SIDE/status" "$SIDE/pid"
  local saved=$FOLIANTE
  FOLIANTE=$PIPED
  FOLIANTE_ENV="$NO_CUPS" start_foliante -
  FOLIANTE=$saved
  local i
  for ((i = 0; i < 50; i++)); do [ -s "$SIDE/pid" ] && break; sleep 0.1; done
}
# Waits up to $1 seconds for the program's end; its status in $status.
piped_end() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    [ -s "$SIDE/status" ] && { status=$(cat "$SIDE/status"); return 0; }
    sleep 0.1
  done
  kill -9 "$(cat "$SIDE/pid")" 2>/dev/null
  fail "$2: the program did not end within $1 s"
}

# Standard input from a pipe: a writer past the limit is stopped with its
# own message; a slow writer is said to be read, and Esc, Ctrl+C, SIGTERM,
# SIGINT and a closed terminal end the program at once.
case_standard_input() {
  first_run
  sed -i "/^\[FOLIANTE\]/a LIMITEENTRADA=2" "$SYSDIR/AUDIRA.INI"
  # The limit plus a little, then the writer stops.
  writer "head -c 3000000 /dev/zero | tr '\\0' 'a'"
  start_piped
  piped_end 30 "past the limit"
  [ "$status" = 1 ] || fail "past the limit: exit $status"
  grep -q '^message IMENTGRA' "$TRACE" || fail "past the limit: not said"
  grep -qx 'speak 2 megabytes' "$TRACE" || fail "past the limit: the limit is not said"
  grep -q '^message IMERRLEI' "$TRACE" && fail "past the limit: said as a read error"
  no_sanitizer_report "past the limit"

  # A slow writer: heard after a few seconds, with how much has come.
  writer "printf 'Um texto que chega devagar.\\n'; exec sleep 20"
  for how in Escape C-c TERM INT closed; do
    start_piped
    wait_trace '^message IMLENENT' 10
    wait_trace '^speak 0 kilobytes$' 5
    case $how in
      Escape | C-c) send_keys "$how" ;;
      closed) tmux -L "$SOCKET" kill-server ;;
      *) kill -$how "$(cat "$SIDE/pid")" ;;
    esac
    piped_end 4 "slow writer, $how"
    [ "$status" -gt 128 ] && [ "$status" -lt 255 ] && fail "slow writer, $how: killed by a signal"
    no_sanitizer_report "slow writer, $how"
  done
  sed -i "/^LIMITEENTRADA=/d" "$SYSDIR/AUDIRA.INI"
}

# foliante-falar -o streams its sound into the file: memory stays small
# whatever the text's length, and a sound past what a WAVE header can count
# ends at that limit, said, with exit 1.
case_falar_output() {
  local falar
  falar=$(dirname "$REAL")/foliante-falar
  python3 -c "import sys; sys.stdout.write('.,;!? ' * 17000)" >"$WORK/pontos.txt"
  /usr/bin/time -f %M -o "$SIDE/rss" env HOME="$WORK/home" AUDIRA_SYSDIR="$SYSDIR" \
    SDL_AUDIODRIVER=dummy "$falar" -o "$WORK/pontos.wav" - <"$WORK/pontos.txt" \
    2>"$SIDE/stderr" || fail "falar: exit $? ($(cat "$SIDE/stderr"))"
  no_sanitizer_report "falar"
  local size data rss
  size=$(stat -c %s "$WORK/pontos.wav")
  ((size > 500000000)) || fail "falar: only $size bytes of sound for 100 KB of punctuation"
  data=$(python3 -c "import sys,wave; print(wave.open(sys.argv[1]).getnframes())" "$WORK/pontos.wav")
  [ "$data" = $((size - 44)) ] || fail "falar: the header says $data, the file holds $((size - 44))"
  rss=$(tail -1 "$SIDE/rss")
  # Held whole, this sound took 1.4 GB; the sanitizers' own use is under 0.5.
  ((rss < 1000000)) || fail "falar: $rss KB in memory for $size bytes of sound"
  # Four times the text, into /dev/null: the memory stays where it was (the
  # sanitizers' own quarantine is full by then as well).
  python3 -c "import sys; sys.stdout.write('.,;!? ' * 68000)" >"$WORK/pontos4.txt"
  /usr/bin/time -f %M -o "$SIDE/rss4" env HOME="$WORK/home" AUDIRA_SYSDIR="$SYSDIR" \
    SDL_AUDIODRIVER=dummy "$falar" -o /dev/null - <"$WORK/pontos4.txt" 2>"$SIDE/stderr" ||
    fail "falar: exit $? ($(cat "$SIDE/stderr"))"
  local rss4
  rss4=$(tail -1 "$SIDE/rss4")
  echo "falar: $size bytes of sound in at most $rss KB; four times the text in $rss4 KB"
  ((rss4 < rss + 100000)) || fail "falar: the memory grows with the text: $rss KB, then $rss4 KB"
  rm -f "$WORK/pontos.wav"

  # Past 4 GiB of sound, into a pipe (no disk is filled): the stream ends
  # at the limit of the WAVE format.
  python3 -c "import sys; sys.stdout.write('.,;!? ' * 120000)" >"$WORK/pontos.txt"
  local bytes status
  bytes=$(env HOME="$WORK/home" AUDIRA_SYSDIR="$SYSDIR" SDL_AUDIODRIVER=dummy \
    "$falar" -o /dev/stdout - <"$WORK/pontos.txt" 2>"$SIDE/stderr" | wc -c; exit "${PIPESTATUS[0]}")
  status=$?
  [ "$status" = 1 ] || fail "falar past 4 GiB: exit $status"
  [ "$bytes" = $((44 + 4294967295 - 36)) ] || fail "falar past 4 GiB: $bytes bytes"
  grep -q "4 GiB" "$SIDE/stderr" || fail "falar past 4 GiB: not said: $(cat "$SIDE/stderr")"
  no_sanitizer_report "falar past 4 GiB"
}

# A print server that hangs (cupsd stopped with SIGSTOP) is heard within
# seconds, Esc ends the wait, and with no answer in 30 s the document goes
# to a PDF file; a server that is gone is said, and the PDF's name too. The
# hand-over of the job to a server that hangs is heard and Esc ends it.
case_print_server() {
  local cups cupsd_pid
  cups=$(mktemp -d /tmp/foliante-cups.XXXXXX)
  CUPS_DIRS+=("$cups")
  "$(dirname "$0")/cupsd.sh" start "$cups" laser >/dev/null || fail "cupsd did not start"
  cupsd_pid=$(cat "$cups/cupsd.pid")
  local env="CUPS_SERVER=$cups/cups.sock CUPS_SERVERROOT=$cups/client"
  first_run
  printf 'Um texto para a impressora.\n' >"$WORK/texto.txt"
  sed -i "/^IMPRESSORA=/d" "$SYSDIR/AUDIRA.INI"

  kill -STOP "$cupsd_pid"
  # Esc while the server does not answer.
  restart
  FOLIANTE_ENV="$env" start_foliante texto.txt
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_screen "Preparando a impressora"
  wait_trace '^speak A impressora não responde' 8
  local start
  start=$(date +%s)
  send_keys Escape
  [ "$(wait_exit 5)" = 1 ] || fail "Esc at a hung server: exit $(cat "$WORK/exit")"
  (($(date +%s) - start <= 3)) || fail "Esc at a hung server: acted on late"
  grep -q '^message IMPROCAN' "$TRACE" || fail "Esc at a hung server: not cancelled"
  no_sanitizer_report "Esc at a hung server"

  # No answer at all: given up after 30 s, printed into a PDF file.
  restart
  rm -f "$WORK"/texto*.pdf
  FOLIANTE_ENV="$env" start_foliante texto.txt
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_screen "Fim de trabalho" 60
  [ "$(wait_exit 5)" = 0 ] || fail "hung server: exit $(cat "$WORK/exit")"
  grep -q '^speak A impressora não respondeu; o documento vai para um arquivo PDF' "$TRACE" ||
    fail "hung server: the PDF is not said"
  pdftotext "$WORK/texto.pdf" - | grep -q "Um texto para a impressora" || fail "hung server: no PDF"
  kill -CONT "$cupsd_pid"

  # The job handed over to a server that hangs meanwhile.
  # The server is stopped once the printer has started, while the long text
  # is formatted: nothing asks the server again until the job is handed over.
  python3 -c "print(('palavra ' * 12 + '\n') * 60000)" >"$WORK/longo.txt"
  restart
  FOLIANTE_ENV="$env" start_foliante longo.txt
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_trace '^printer-start' 20
  kill -STOP "$cupsd_pid"
  grep -q '^job-end' "$TRACE" && fail "hung hand-over: the job was sent before the server stopped"
  wait_trace '^speak A impressora não responde' 60
  send_keys Escape
  [ "$(wait_exit 5)" = 1 ] || fail "hung hand-over: exit $(cat "$WORK/exit")"
  grep -q '^job-end' "$TRACE" && fail "hung hand-over: the job counts as sent"
  no_sanitizer_report "hung hand-over"
  kill -CONT "$cupsd_pid"

  # The server gone: said, and the PDF's name at the end.
  "$(dirname "$0")/cupsd.sh" stop "$cups"
  rm -f "$WORK"/texto*.pdf
  print_usual texto.txt "$env"
  grep -q '^speak O serviço de impressão não pôde ser alcançado; o documento vai para um arquivo PDF' \
    "$TRACE" || fail "server gone: not said"
  grep -q '^message IMGRAPDF' "$TRACE" || fail "server gone: where the PDF went is not said"
  [ -f "$WORK/texto.pdf" ] || fail "server gone: no PDF"
}

# 20,000 wrong format commands, heard at the pace of real speech: five are
# said with their lines, the rest counted at the end, and nothing is said
# after "Fim de trabalho".
case_wrong_commands() {
  first_run
  python3 -c "
import sys
sys.stdout.write('Um texto com comandos errados.\n\n')
for i in range(20000): sys.stdout.write('palavra <ERRADO%d>\n' % i)" >"$WORK/errados.txt"
  restart
  FOLIANTE_ENV="$NO_CUPS SDL_AUDIODRIVER=dummy" start_foliante errados.txt
  wait_screen "Posso usar a configuração habitual ?"
  send_keys Enter
  wait_screen "Fim de trabalho" 120
  [ "$(wait_exit 30)" = 0 ] || fail "wrong commands: exit $(cat "$WORK/exit")"
  [ "$(grep -c '^message IMFORINV' "$TRACE")" = 5 ] || fail "wrong commands: not five said"
  grep -qx 'speak na linha 3' "$TRACE" || fail "wrong commands: the first one's line is not said"
  grep -qx 'speak na linha 7' "$TRACE" || fail "wrong commands: the fifth one's line is not said"
  grep -q '^message IMFORMAI' "$TRACE" || fail "wrong commands: the rest are not counted"
  grep -qx 'speak 19995' "$TRACE" || fail "wrong commands: the count is not said"
  sed -n '/^message IMFIMTRA/,$p' "$TRACE" | grep -E '^(message|speak|char|play)' |
    grep -vx -e 'message IMFIMTRA Fim de trabalho' -e 'speak Fim de trabalho' |
    grep -q . && fail "wrong commands: said after Fim de trabalho"
  no_sanitizer_report "wrong commands"
}

# A folder, a loop of links and a closed standard input are each said for
# what they are, not as a file that was not found.
case_not_a_file() {
  mkdir -p "$WORK/pasta"
  ln -sfn laco-b "$WORK/laco-a"
  ln -sfn laco-a "$WORK/laco-b"
  printf '#!/usr/bin/env bash\nexec %q - <&-\n' "$REAL" >"$SIDE/closed.sh"
  chmod +x "$SIDE/closed.sh"
  local what key
  for what in pasta laco-a closed; do
    restart
    case $what in
      pasta) key=IMEPASTA ;;
      laco-a) key=IMLACO ;;
      closed) key=IMENTFEC ;;
    esac
    if [ $what = closed ]; then
      local saved=$FOLIANTE
      FOLIANTE=$SIDE/closed.sh
      FOLIANTE_ENV="$NO_CUPS" start_foliante
      FOLIANTE=$saved
    else
      FOLIANTE_ENV="$NO_CUPS" start_foliante "$what"
    fi
    [ "$(wait_exit 20)" = 1 ] || fail "$what: exit $(cat "$WORK/exit")"
    grep -q "^message $key" "$TRACE" || fail "$what: not said as such: $(trace_keys)"
    grep -qE '^message (IMARQNAO|IMENTTER)' "$TRACE" && fail "$what: said as something else"
    [ $what = closed ] || grep -qx "speak $what" "$TRACE" || fail "$what: the name is not said"
    no_sanitizer_report "$what"
  done
}

# A first run whose settings folder is read-only or full says that
# AUDIRA.INI could not be created, where and why.
case_settings_folder() {
  local how dir want
  for how in ro full; do
    dir=$SIDE/sys-$how
    if ! small_disk "$dir" 64 "$([ $how = ro ] && echo ro)"; then
      echo "NOTE: no private tmpfs here; the $how settings folder is not tried"
      continue
    fi
    if [ $how = full ]; then
      head -c 1000000 /dev/zero >"$dir/cheio" 2>/dev/null
      want="o disco está cheio"
    else
      want="o disco só permite leitura"
    fi
    restart
    FOLIANTE_ENV="$NO_CUPS AUDIRA_SYSDIR=$dir" start_foliante
    wait_screen "Erro de inicialização" 20
    send_keys Enter
    [ "$(wait_exit 20)" = 1 ] || fail "$how folder: exit $(cat "$WORK/exit")"
    grep -qF "foliante: O arquivo de configuração não pôde ser criado: $dir/AUDIRA.INI ($want)" \
      "$SIDE/stderr" || fail "$how folder: $(grep -v '^sdl' "$SIDE/stderr" | head -3)"
    no_sanitizer_report "$how folder"
    umount "$dir"
  done
}

for c in $CASES; do
  echo "--- $c"
  "case_$c"
done
echo "PASS"
