# SPDX-License-Identifier: GPL-3.0-or-later
# The waits that terminal_lib.sh and window_lib.sh share; they source it,
# and give WORK and fail.
#
#   poll SECONDS CHECK...  runs CHECK every tenth of a second until it
#                       succeeds, for at most SECONDS; false when it never
#                       did (the caller says why)
#   wait_line FILE REGEX [SECONDS [WHAT]]
#                       waits up to SECONDS (default 20) for FILE to hold a
#                       line matching the extended regex REGEX; else fails
#                       with "WHAT never showed: REGEX" (WHAT: FILE)
#   wait_exit [SECONDS] waits up to SECONDS (default 40) for the program's
#                       exit code in $WORK/exit and prints it

poll() {
  local tenths=$(($1 * 10)) i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

wait_line() {
  poll "${3:-20}" grep -qE -- "$2" "$1" 2>/dev/null || fail "${4:-$1} never showed: $2"
}

wait_exit() {
  poll "${1:-40}" test -s "$WORK/exit" || fail "the program did not end"
  cat "$WORK/exit"
}
