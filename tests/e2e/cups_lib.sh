# SPDX-License-Identifier: GPL-3.0-or-later
# A private cupsd (cupsd.sh) for the end-to-end tests in a terminal. It has
# a directory of its own: the scheduler's filters run as another user, who
# cannot pass through $WORK. Source it after terminal_lib.sh, then:
#
#   start_cupsd QUEUE[=PPD-DEFAULTS]...  starts it with these queues (the
#                         first is CUPS's default); stopped at exit
#   CUPS_ENV              its client environment, for FOLIANTE_ENV
#   lp_env CMD...         runs a CUPS client command against it
#   CUPSD, CUPSDIR        cupsd.sh and the scheduler's directory

CUPSD="$(dirname "${BASH_SOURCE[0]}")/cupsd.sh"
CUPSDIR=$(mktemp -d /tmp/foliante-cupsd.XXXXXX)
# Runs before the sourcing library's own cleanup.
trap '"$CUPSD" stop "$CUPSDIR"; rm -rf "$CUPSDIR"; cleanup' EXIT
CUPS_ENV="CUPS_SERVER=$CUPSDIR/cups.sock CUPS_SERVERROOT=$CUPSDIR/client"
lp_env() { env CUPS_SERVER="$CUPSDIR/cups.sock" CUPS_SERVERROOT="$CUPSDIR/client" "$@"; }
start_cupsd() { "$CUPSD" start "$CUPSDIR" "$@" >/dev/null || fail "private cupsd"; }
