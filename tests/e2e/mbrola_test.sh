#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program heard through the MBROLA voice (SAPI=S, TIPOSAPI=3): the
# sample text printed and the whole dialogue heard through our libmbrola.so
# and its br4 database; a key cuts the voice; a missing library, a missing
# database or a damaged data file makes the voice's start fail, the reason
# goes to the trace and the built-in voice speaks instead.
FOLIANTE=$1
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/terminal_lib.sh"

BUILD=$(cd "$(dirname "$FOLIANTE")" && pwd)
FOLIANTE=$BUILD/$(basename "$FOLIANTE")
DATA=$BUILD/data
[ -f "$DATA/mbrola/br4/br4" ] || { echo "no br4 database in this build: skipped"; exit 77; }
# The sanitizers' dlopen does not follow the program's run path.
LIBS="LD_LIBRARY_PATH=$BUILD/lib"
FIFO=$SIDE/audio.fifo
SOUND=$SIDE/sound.raw
cp "$HERE/../../exemplos/amostra.txt" "$WORK/amostra.txt"

trap 'stop_capture; cleanup' EXIT
# The sound is over when the last half second captured is silence: the
# voice leaves the sound device open after its last block, and SDL's disk
# driver then goes on writing zeros.
silent_tail() {
  python3 - "$SOUND" <<'PY'
import os, sys
size = os.path.getsize(sys.argv[1])
with open(sys.argv[1], "rb") as f:
    f.seek(max(0, size - 16000))
    tail = f.read()
sys.exit(0 if size >= 16000 and not any(tail) else 1)
PY
}
QUIET_CHECK=silent_tail

# The shipped AUDIRA.INI with the MBROLA voice chosen and a PDF printer.
write_ini() {
  sed "s|@DADOS@|$DATA|g" "$DATA/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
  sed -i "s|^\[TRADUTOR\]|[TRADUTOR]\nSAPI=S|; s|^TIPOSAPI=.*|TIPOSAPI=3|" "$SYSDIR/AUDIRA.INI"
  sed -i "s|^\[FOLIANTE\]|[FOLIANTE]\nIMPRESSORA=Arquivo PDF|" "$SYSDIR/AUDIRA.INI"
  grep -q '^TIPOSAPI=3' "$SYSDIR/AUDIRA.INI" || fail "template has no TIPOSAPI"
}
restart() {
  stop_capture
  tmux -L "$SOCKET" kill-server 2>/dev/null
  rm -f "$TRACE" "$WORK/exit"
}

# 1. A whole print job of the sample text, every prompt heard through the
# MBROLA voice: the engine speaks every message, the built-in voice none.
write_ini
start_capture
FOLIANTE_ENV="$LIBS SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$FIFO CUPS_SERVER=/nao/ha/cups"
start_foliante "$WORK/amostra.txt"
wait_trace '^engine start mbrola .* pronto$' 30
heard_dialogue
wait_screen "Fim de trabalho" 60
[ "$(wait_exit 60)" = 0 ] || fail "exit code $(cat "$WORK/exit")"
heard_since_mark "Fim de trabalho"
grep -q '^synth ' "$TRACE" && fail "the built-in voice spoke"
python3 - "$TRACE" <<'PY' || fail "a message was not given to the MBROLA voice"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
said = {l[len("engine speak "):] for l in lines if l.startswith("engine speak ")}
missing = [l for l in lines if l.startswith("message ") and l.split(" ", 2)[2] not in said]
print("\n".join(missing))
sys.exit(1 if missing or not said else 0)
PY
grep -q "Um texto para experimentar" "$WORK/home/rascunho" || fail "the sample was not printed"
[ -s "$WORK/amostra.pdf" ] || fail "no PDF of the sample"
restart

# 2. A key during a long text cuts the voice: the sound stops within 25 ms
# of the key reaching the terminal. SDL's disk driver writes through stdio,
# which would hold sound back in 4 KiB lumps: the benchmark's small
# preloaded library makes that stream unbuffered, so every period comes
# through when it is played.
PRELOAD=$(python3 -c "import sys; sys.path.insert(0, '$HERE/../../bench'); import speech_latency; \
print(speech_latency.build_preload('$SIDE'))") || fail "the unbuffered-stream library did not build"
write_ini
start_capture
FOLIANTE_ENV="$LIBS LD_PRELOAD=$PRELOAD ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 \
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$FIFO CUPS_SERVER=/nao/ha/cups"
start_foliante "   "
wait_trace '^message IMINIC' 30
for _ in $(seq 100); do [ -s "$SOUND" ] && break; sleep 0.05; done
sleep 0.8
pressed=$(date +%s.%N)
send_keys x
sleep 1.5
python3 - "$SOUND.times" "$pressed" <<'PY' || fail "the key did not cut the voice in time"
import sys
times = [float(l.split()[0]) for l in open(sys.argv[1])]
pressed = float(sys.argv[2])
later = [t for t in times if t >= pressed - 0.1]
end = None
for before, after in zip(later, later[1:]):
    if after - before > 0.010 and after > pressed:
        end = max(before, pressed)
        break
if end is None:
    print("the sound never stopped after the key")
    sys.exit(1)
ms = (end - pressed) * 1000
print("key to silence: %.1f ms" % ms)
sys.exit(0 if ms < 25 else 1)
PY
restart

# 3. The voice cannot start: the built-in voice speaks, the reason is in the
# trace. A program whose run path leads nowhere has no library.
fallback() {  # REASON: the start failed for it and the built-in voice spoke
  wait_trace '^engine start mbrola .* falhou$' 30
  grep -qF -- "$1" "$TRACE" || fail "the reason is not in the trace: $1"
  wait_trace '^synth ' 30
  wait_screen "Posso usar a configuração habitual ?" 30
}
NOLIB=$SIDE/foliante-sem-mbrola
python3 - "$FOLIANTE" "$NOLIB" "$BUILD/lib" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
path = sys.argv[3].encode()
assert path in data, "no run path in the program"
open(sys.argv[2], "wb").write(data.replace(path, path[:-3] + b"nao"))
PY
chmod +x "$NOLIB"
write_ini
FOLIANTE_ENV="CUPS_SERVER=/nao/ha/cups"
REAL=$FOLIANTE
FOLIANTE=$NOLIB start_foliante "$WORK/amostra.txt"
fallback "biblioteca libmbrola.so ausente"
restart

write_ini
sed -i "s|^MBROLA_DB=.*|MBROLA_DB=nenhum|" "$SYSDIR/AUDIRA.INI"
FOLIANTE_ENV="$LIBS CUPS_SERVER=/nao/ha/cups"
start_foliante "$WORK/amostra.txt"
fallback "banco de difones recusado: nenhum"
restart

# A prosody file without its word keys: its message box is a line on the
# console that is said and waits for a key.
mkdir -p "$SIDE/voz"
cp "$DATA"/mbrola/portug.* "$SIDE/voz/"
sed -i 's/^\[CHAVES\]$/[OUTRAS]/' "$SIDE/voz/portug.pro"
write_ini
sed -i "s|^DIR=.*|DIR=$SIDE/voz|" "$SYSDIR/AUDIRA.INI"
start_foliante "$WORK/amostra.txt"
wait_screen "Prosódia: palavras chaves ausentes" 30
wait_trace '^speak Prosódia: palavras chaves ausentes$' 30
sleep 1
grep '^speak ' "$TRACE" | grep -vqx 'speak Prosódia: palavras chaves ausentes' &&
  fail "said something else before the box was answered"
send_keys Enter
fallback "Erro no arquivo de prosódia"
restart
echo "mbrola: all passed"
