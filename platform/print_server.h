// SPDX-License-Identifier: GPL-3.0-or-later
// The print server (CUPS) as every printing file of the platform meets it:
// connections of our own whose waits are watched, so that a server that
// hangs is heard and can be given up, and never holds the program.
#pragma once

#include <cups/cups.h>

#include "platform/print.h"

namespace platform {

// A connection to the configured server, its waits watched by the watch set
// with SetPrintServerWatch. Null when the server cannot be reached (the
// result is then kUnreachable). Close it with httpClose.
http_t* ConnectPrintServer();
// Starts the watch's count of seconds for the next call on `http`, and its
// result; say it before each request (cupsDoRequest, cupsGetNamedDest…).
void BeginPrintServerCall();
// Records how the call begun last ended, from the connection's state.
void EndPrintServerCall(http_t* http, bool answered);

}  // namespace platform
