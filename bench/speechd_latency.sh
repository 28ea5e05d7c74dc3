#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Latency of speech-dispatcher behind the SAPI 5 kinds, against a private
# daemon (the test one: null sound output, one voice per language): say ->
# begin event and cancel -> cancel event, min/median/max. The built-in and
# espeak-ng voices are measured by bench/speech_latency.py.
# Usage: bench/speechd_latency.sh [BUILD-DIR] [ROUNDS]
set -euo pipefail
. "$(dirname "$0")/bench_lib.sh"
rounds=${2:-30}
daemon=$(mktemp -d)
trap '"$src/tests/engines/speechd.sh" stop "$daemon" >/dev/null 2>&1; rm -rf "$daemon"' EXIT

driver=$(bench_driver speechd_latency)

SPEECHD_OWNER=$$ "$src/tests/engines/speechd.sh" start "$daemon" >/dev/null
env AUDIRA_CONSOLE=nenhum AUDIRA_TRACE= SPEECHD_ADDRESS="unix_socket:$daemon/speechd.sock" \
  "$driver" "$rounds"
