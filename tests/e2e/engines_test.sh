#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program with an outside voice, as a user sets it up: SAPI=S and each
# TIPOSAPI. The sample text is printed (usual settings, PDF destination) and
# every message is heard through the engine: espeak-ng's sound reaches SDL's
# disk driver, speech-dispatcher (a private daemon) is given the texts. With
# the daemon killed halfway, the built-in voice takes over and says so.
FOLIANTE=$1
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/terminal_lib.sh"
src=$(cd "$HERE/../.." && pwd)
DATA=$(dirname "$FOLIANTE")/data
SPEECHD=$src/tests/engines/speechd.sh

# Never the user's speech daemon: only the private one below, where a case
# asks for it.
export SPEECHD_ADDRESS=unix_socket:$SIDE/sem-daemon.sock
export SPEECHD_OWNER=$$
FIFO=$SIDE/audio.fifo
SOUND=$SIDE/sound.raw
DAEMON=$(mktemp -d /tmp/foliante-speechd.XXXXXX)
trap 'stop_capture; "$SPEECHD" stop "$DAEMON" >/dev/null 2>&1; rm -rf "$DAEMON"; cleanup' EXIT

# The shipped AUDIRA.INI with the outside engine of kind $1, voice $2.
write_ini() {
  sed "s|@DADOS@|$DATA|g" "$DATA/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
  sed -i "s|^\[FOLIANTE\]|[FOLIANTE]\nIMPRESSORA=Arquivo PDF|" "$SYSDIR/AUDIRA.INI"
  sed -i "s|^\[TRADUTOR\]|[TRADUTOR]\nSAPI=S|" "$SYSDIR/AUDIRA.INI"
  sed -i -e "s|^TIPOSAPI=.*|TIPOSAPI=$1|" -e "s|^VOZ=.*|VOZ=$2|" "$SYSDIR/AUDIRA.INI"
  grep -qx "TIPOSAPI=$1" "$SYSDIR/AUDIRA.INI" || fail "template has no TIPOSAPI"
}

# Prints the sample with the usual settings and checks the PDF and the
# rough copy; the messages of the run must be the usual ones.
print_sample() {
  rm -f "$TRACE" "$WORK/exit" "$WORK/amostra.pdf" "$WORK/home/rascunho"
  cp "$src/exemplos/amostra.txt" "$WORK/amostra.txt"
  start_foliante amostra.txt
  wait_screen "Posso usar a configuração habitual ?" 30
  wait_trace "^engine speak Posso usar a configura" 30
  send_keys s
  wait_screen "Fim de trabalho" 60
  [ "$(wait_exit 60)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
  [ -s "$WORK/amostra.pdf" ] || fail "no PDF of the sample"
  pdftotext "$WORK/amostra.pdf" - | grep -q "[A-Za-z]" || fail "the PDF holds no text"
  cmp -s "$WORK/home/rascunho" "$src/tests/e2e/amostra.rascunho" || fail "the rough copy differs"
  keys=$(trace_keys)
  [ "${keys%% *}" = IMINIC ] && [ "${keys##* }" = IMFIMTRA ] || fail "trace keys: $keys"
  # Every message went whole to the engine, none to the built-in voice.
  grep -q "^engine speak Fim de trabalho" "$TRACE" || fail "the end was not given to the engine"
  grep -q "^synth " "$TRACE" && fail "the built-in voice spoke while the engine was there"
  tmux -L "$SOCKET" kill-server
}

# 1. espeak-ng (kind 4 and any other but 3, 5, 54): its sound reaches the
# device, in espeak-ng's own 16-bit format.
voice=$("$FOLIANTE" --vozes | sed -n 's/^  VOZ=.* — Portuguese (Brazil) (pt-br), número \([0-9]*\)$/\1/p' | head -1)
[ -n "$voice" ] || fail "--vozes lists no Brazilian Portuguese voice of espeak-ng"
for kind in 4 0 7; do
  write_ini "$kind" "$voice"
  start_capture
  FOLIANTE_ENV="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$FIFO CUPS_SERVER=/nao/ha/cups"
  print_sample
  grep -qx "engine start sapi4 voz $voice velocidade 0 tom 0 pronto" "$TRACE" ||
    fail "kind $kind: espeak-ng did not start"
  python3 "$HERE/audio_capture.py" audible "$SOUND" 0 || fail "kind $kind: nothing heard"
  # More than a second of espeak-ng's sound (22050 samples of 2 bytes).
  (($(stat -c %s "$SOUND") > 44100)) || fail "kind $kind: $(stat -c %s "$SOUND") bytes heard"
  stop_capture
done

# 2. speech-dispatcher (kinds 5 and 54), a private daemon that logs every
# text it is given.
if command -v speech-dispatcher >/dev/null; then
  "$SPEECHD" start "$DAEMON" 5 >/dev/null || fail "the private speech-dispatcher did not start"
  SPEECHD_ENV="SPEECHD_ADDRESS=unix_socket:$DAEMON/speechd.sock"
  for kind in 5 54; do
    write_ini "$kind" 1
    : >"$DAEMON/log/speech-dispatcher.log"
    FOLIANTE_ENV="$SPEECHD_ENV CUPS_SERVER=/nao/ha/cups"
    print_sample
    name=sapi5.1; [ "$kind" = 54 ] && name=sapi5.4
    grep -qx "engine start $name voz 1 velocidade 0 tom 0 pronto" "$TRACE" ||
      fail "kind $kind: speech-dispatcher did not start"
    for said in "Posso usar a configuração habitual" "Fim de trabalho"; do
      grep -qF "$said" "$DAEMON/log/speech-dispatcher.log" || fail "kind $kind: the daemon never got: $said"
    done
  done

  # 3. The daemon killed while the program speaks: the built-in voice says
  # that the outside voice was lost, once, and speaks what follows.
  write_ini 5 1
  rm -f "$TRACE" "$WORK/exit"
  FOLIANTE_ENV="$SPEECHD_ENV CUPS_SERVER=/nao/ha/cups"
  start_foliante amostra.txt
  wait_screen "Posso usar a configuração habitual ?" 30
  wait_trace "^engine speak Posso usar" 30
  "$SPEECHD" kill "$DAEMON"
  send_keys n
  wait_screen "Quantas cópias ?" 30
  wait_trace "^speak A voz externa deixou de responder" 30
  wait_trace "^synth .*c.pias" 30
  [ "$(grep -c '^speak A voz externa deixou de responder' "$TRACE")" = 1 ] || fail "the loss was said more than once"
  send_keys Escape
  tmux -L "$SOCKET" kill-server
else
  echo "speech-dispatcher is not installed: its cases skipped"
fi
echo "engines: all passed"
