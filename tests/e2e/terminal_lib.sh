# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for end-to-end tests that run FOLIANTE in a real terminal: a
# private tmux server at 80 x 25, a private system directory and trace, no
# sound device. Source it, then call start_foliante ARGS...
#
#   FOLIANTE   the binary (first argument of the test script)
#   WORK       a fresh directory, removed at exit
#   TRACE      the trace file; SYSDIR the private AUDIRA_SYSDIR

set -u
# Texts are counted and compared in characters, as a user reads them, even
# where the caller's environment has no locale (CI).
export LC_ALL=C.UTF-8
FOLIANTE=${FOLIANTE:?set FOLIANTE to the binary}
WORK=$(mktemp -d /tmp/foliante-e2e.XXXXXX)
SYSDIR=$WORK/sys
TRACE=$WORK/trace
# What the program writes beside its screen (sound capture, standard error)
# stays out of WORK, which tests list as the user's folder.
SIDE=$(mktemp -d /tmp/foliante-side.XXXXXX)
mkdir -p "$SYSDIR" "$WORK/home"
# Every start gets a tmux server of its own: a server that is still going
# away after kill-server must not be the one the next start talks to.
SOCKETS=()
next_socket() {
  SOCKET=foliante-$$-$RANDOM-${#SOCKETS[@]}
  SOCKETS+=("$SOCKET")
}
next_socket
cleanup() {
  local s
  for s in "${SOCKETS[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done
  rm -rf "$WORK" "$SIDE"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- screen:"; screen_text; echo "--- trace:"; cat "$TRACE" 2>/dev/null; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"

# Starts the program in a detached 80 x 25 pane (FOLIANTE_ROWS rows when
# set); its exit code lands in $WORK/exit when it ends. Extra environment:
# FOLIANTE_ENV="K=V ...".
# Sound goes to SDL's disk driver with no delay, so that speech takes no
# time in tests that do not listen to it; a test that does sets its own
# SDL_AUDIODRIVER in FOLIANTE_ENV, and gets real-time pacing.
start_foliante() {
  local args="" a audio="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$SIDE/audio.raw SDL_DISKAUDIODELAY=0"
  case "${FOLIANTE_ENV:-}" in *SDL_AUDIODRIVER*) audio="" ;; esac
  for a in "$@"; do args+=" $(printf '%q' "$a")"; done
  next_socket
  tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y "${FOLIANTE_ROWS:-25}" \
    "cd $(printf '%q' "$WORK") && env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color \
     HOME=$WORK/home AUDIRA_SYSDIR=$SYSDIR AUDIRA_TRACE=$TRACE AUDIRA_CONSOLE=terminal \
     $audio ${FOLIANTE_ENV:-} $(printf '%q' "$FOLIANTE")$args 2>$SIDE/stderr; \
     echo \$? > $WORK/exit; sleep 600"
  tmux -L "$SOCKET" set-option -g remain-on-exit on >/dev/null
}

# Everything SDL's disk driver plays, kept across the device's openings:
# start_capture makes the pipe $FIFO (point SDL_DISKAUDIOFILE at it) and
# appends all it carries to $SOUND; stop_capture ends it. The caller sets
# FIFO and SOUND, and calls stop_capture before cleanup at exit.
CAPTURE_PID=""
start_capture() {
  rm -f "$SOUND" "$SOUND.times" "$FIFO"
  python3 "$(dirname "${BASH_SOURCE[0]}")/audio_capture.py" record "$FIFO" "$SOUND" &
  CAPTURE_PID=$!
  for _ in $(seq 50); do [ -p "$FIFO" ] && break; sleep 0.05; done
  : >>"$SOUND"
}
stop_capture() { [ -n "$CAPTURE_PID" ] && kill "$CAPTURE_PID" 2>/dev/null; CAPTURE_PID=""; }

# What the capture holds: its size, a wait until no sound has arrived for
# half a second (or until the command QUIET_CHECK, when a test names one,
# finds the sound over while it still comes), and a mark: heard_since_mark
# fails unless the sound since the mark is audible, then moves the mark.
size() { stat -c %s "$SOUND"; }
QUIET_CHECK=""
wait_quiet() {
  local last now i
  last=$(size)
  for ((i = 0; i < 200; i++)); do
    sleep 0.5
    now=$(size)
    [ "$now" = "$last" ] && return 0
    last=$now
    [ -n "$QUIET_CHECK" ] && $QUIET_CHECK && return 0
  done
  fail "the sound never stopped"
}
MARK=0
heard_since_mark() {
  wait_quiet
  python3 "$(dirname "${BASH_SOURCE[0]}")/audio_capture.py" audible "$SOUND" "$MARK" \
    || fail "silent while saying: $1"
  MARK=$(size)
}
# A question of the dialogue: PROMPT shown and heard, then KEYS typed.
step() {
  local prompt=$1
  shift
  wait_screen "$prompt" 30
  heard_since_mark "$prompt"
  send_keys "$@"
}

# A print job's whole dialogue with its usual answers, every question shown
# and heard: "n" to the usual settings, the suggestions, "n" to the printer
# and to the physical settings, "s" to print.
heard_dialogue() {
  step "Posso usar a configuração habitual ?" n
  step "Quantas cópias ?" Enter
  step "Página inicial a imprimir" Enter
  step "Página final" Enter
  step "Número a imprimir na página inicial" Enter
  step "Deseja trocar impressora padrão do AUDIRA ?" n
  step "Deseja configurar padrões físicos de impressão ?" n
  step "Posso imprimir agora ?" s
}

# Ends the program's tmux server and forgets its trace and exit code, for
# the next start_foliante.
restart() { tmux -L "$SOCKET" kill-server 2>/dev/null; rm -f "$TRACE" "$WORK/exit"; }

screen_text() { tmux -L "$SOCKET" capture-pane -p 2>/dev/null | sed 's/ *$//'; }
screen_escapes() { tmux -L "$SOCKET" capture-pane -p -e 2>/dev/null; }
send_keys() { tmux -L "$SOCKET" send-keys "$@"; }

# Waits up to $2 seconds (default 40) for the screen to show text $1.
screen_shows() { screen_text | grep -qF -- "$1"; }
wait_screen() { poll "${2:-40}" screen_shows "$1" || fail "the screen never showed: $1"; }

# Waits up to $2 seconds (default 40) for a trace line matching the
# extended regex $1; wait_line and wait_exit are wait_lib.sh's.
wait_trace() { wait_line "$TRACE" "$1" "${2:-40}" "the trace"; }

# Answers the job questions of the dialogue: "N" to the usual settings,
# COPIES ($1; empty takes the suggestion), Enter for the page range and the
# first page's number, and $2 ("S" or "N") to changing the default printer.
job_questions() {
  wait_screen "Posso usar a configuração habitual ?"
  send_keys N
  wait_screen "Quantas cópias ?"
  if [ -n "$1" ]; then send_keys "$1" Enter; else send_keys Enter; fi
  wait_screen "Página inicial a imprimir"
  send_keys Enter
  wait_screen "Página final"
  send_keys Enter
  wait_screen "Número a imprimir na página inicial"
  send_keys Enter
  wait_screen "Deseja trocar impressora padrão do AUDIRA ?"
  send_keys "$2"
}

# The message keys of the trace, in order, on one line.
trace_keys() { sed -n 's/^message \([A-Z_]*\) .*/\1/p' "$TRACE" | tr '\n' ' ' | sed 's/ $//'; }
