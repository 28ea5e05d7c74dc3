#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private speech-dispatcher for tests: its own configuration (a copy of the
# system one, sound to libao's null driver), socket, pid file, log and home
# under one directory, so that tests never reach the user's daemon and make
# no sound.
#
# Usage:
#   tests/engines/speechd.sh start DIR [LOGLEVEL]
#       Starts the daemon under DIR (created if missing) and waits until its
#       socket is there. LOGLEVEL 5 makes DIR/log/speech-dispatcher.log show
#       every text the daemon was given (default 3). With SPEECHD_OWNER=PID
#       in the environment the daemon is also stopped once that process is
#       gone, so that a test killed before it could clean up leaves nothing
#       running. With SPEECHD_SOUND_FILE=PATH the sound goes through ALSA's
#       file plug-in into PATH (16-bit samples, as the module makes them)
#       instead of to nowhere, so that a test can measure it. Prints the
#       environment lines for clients (also
#       written to DIR/env):
#         SPEECHD_ADDRESS=unix_socket:DIR/speechd.sock
#   tests/engines/speechd.sh stop DIR
#       Stops the daemon started under DIR (by the pid it wrote there).
#   tests/engines/speechd.sh kill DIR
#       Kills it at once (SIGKILL), as a crash would.
#
# Typical use:
#   dir=$(mktemp -d); tests/engines/speechd.sh start "$dir" >/dev/null
#   trap 'tests/engines/speechd.sh stop "$dir"' EXIT
#   set -a; . "$dir/env"; set +a
set -euo pipefail

usage() {
  sed -n '2,/^set -euo/p' "$0" >&2
  exit 2
}

[ $# -ge 2 ] && [ $# -le 3 ] || usage
cmd=$1
dir=$2
loglevel=${3:-3}

daemon_pid() {
  [ -s "$dir/speechd.pid" ] && cat "$dir/speechd.pid" 2>/dev/null
}

stop() {  # signal
  local pid
  pid=$(daemon_pid) || return 0
  kill "-$1" "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$dir/speechd.pid"
}

case $cmd in
  start)
    command -v speech-dispatcher >/dev/null || { echo "speech-dispatcher is not installed" >&2; exit 77; }
    mkdir -p "$dir/home/.config" "$dir/log" "$dir/runtime"
    chmod 700 "$dir/runtime"
    rm -rf "$dir/conf"
    cp -r /etc/speech-dispatcher "$dir/conf"
    # The copied configuration with the sound going to libao, and the null
    # driver as libao's default.
    sed -i -e '/^[[:space:]]*AudioOutputMethod/d' -e '/^[[:space:]]*LogDir/d' \
      -e '/^[[:space:]]*LogLevel/d' -e '/^[[:space:]]*DefaultModule/d' "$dir/conf/speechd.conf"
    {
      if [ -n "${SPEECHD_SOUND_FILE:-}" ]; then
        echo 'AudioOutputMethod "alsa"'
      else
        echo 'AudioOutputMethod "libao"'
      fi
      echo "LogLevel $loglevel"
      echo "LogDir \"$dir/log\""
      echo 'DefaultModule espeak-ng'
    } >>"$dir/conf/speechd.conf"
    echo "default_driver=null" >"$dir/home/.libao"
    if [ -n "${SPEECHD_SOUND_FILE:-}" ]; then
      printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' \
        "$SPEECHD_SOUND_FILE" >"$dir/home/.asoundrc"
    else
      rm -f "$dir/home/.asoundrc"
    fi
    # espeak-ng's data without its voice variants: the module then lists
    # one voice per language instead of some 13000 (which libspeechd takes
    # seconds to parse, minutes under the sanitizers).
    data=$(dpkg -L espeak-ng-data 2>/dev/null | sed -n 's|/espeak-ng-data/phontab$|/espeak-ng-data|p')
    [ -d "$data" ] || { echo "espeak-ng-data is not installed" >&2; exit 1; }
    rm -rf "$dir/espeak"
    mkdir -p "$dir/espeak/espeak-ng-data/voices"
    for f in "$data"/*; do [ "$(basename "$f")" = voices ] || ln -s "$f" "$dir/espeak/espeak-ng-data/"; done
    for f in "$data"/voices/*; do [ "$(basename "$f")" = '!v' ] || ln -s "$f" "$dir/espeak/espeak-ng-data/voices/"; done
    socket=$dir/speechd.sock
    rm -f "$socket" "$dir/speechd.pid"
    HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_RUNTIME_DIR=$dir/runtime \
      ESPEAK_DATA_PATH=$dir/espeak \
      speech-dispatcher -d -t 0 -c unix_socket -C "$dir/conf" -S "$socket" \
      -P "$dir/speechd.pid" </dev/null >"$dir/log/daemon.out" 2>&1 || {
      cat "$dir/log/daemon.out" >&2
      exit 1
    }
    # Ready when the socket is there (the daemon listens before it makes
    # it) and the daemon's pid is known; polled briefly, since it takes some
    # tens of milliseconds (seconds on a loaded machine).
    for _ in $(seq 800); do
      # The pid file is written anew as the daemon detaches: read it until
      # it names a live process.
      pid=$(cat "$dir/speechd.pid" 2>/dev/null || true)
      if [ -S "$socket" ] && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        if [ -n "${SPEECHD_OWNER:-}" ]; then
          (
            while kill -0 "$SPEECHD_OWNER" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 1; done
            kill -TERM "$pid" 2>/dev/null
          ) </dev/null >/dev/null 2>&1 &
          disown
        fi
        echo "SPEECHD_ADDRESS=unix_socket:$socket" | tee "$dir/env"
        exit 0
      fi
      sleep 0.025
    done
    echo "speech-dispatcher did not answer on $socket" >&2
    cat "$dir/log/"* >&2 || true
    stop TERM
    exit 1
    ;;
  stop) stop TERM ;;
  kill) stop KILL ;;
  *) usage ;;
esac
