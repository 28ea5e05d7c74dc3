#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Braille entry in a terminal that reports key releases, played on a pty by
# key_reports_pty.py: the flags are asked for, pushed and popped, and chords
# sent as key-downs and key-ups reach the file-name question as text.
FOLIANTE=$1
. "$(dirname "$0")/terminal_lib.sh"

data=$(dirname "$FOLIANTE")/data
sed "s|@DADOS@|$data|g" "$data/audira.ini.padrao" >"$SYSDIR/AUDIRA.INI"
cd "$WORK" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color HOME="$WORK/home" AUDIRA_SYSDIR="$SYSDIR" \
  AUDIRA_TRACE="$TRACE" AUDIRA_CONSOLE=terminal SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$SIDE/audio.raw" SDL_DISKAUDIODELAY=0 \
  python3 "$(dirname "$0")/key_reports_pty.py" "$FOLIANTE" "$TRACE" || fail "see above"
