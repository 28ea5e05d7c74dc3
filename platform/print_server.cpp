// SPDX-License-Identifier: GPL-3.0-or-later
// The print server's connections, with every wait watched. Stands on
// libcups: httpConnect2 and httpSetTimeout, whose callback is called once a
// second while a request waits and can end the wait.
#include "platform/print_server.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dirs.h"

namespace platform {
namespace {

// Connects to the CUPS server and keeps one shared record of how the latest call went.
// BeginPrintServerCall resets the record, WhileWaiting counts seconds into it and may end the
// wait, and EndPrintServerCall settles failures afterwards. The state is global, so it describes
// one call at a time.
constexpr int kConnectTimeoutMs = 5000;
constexpr int kUnwatchedGiveUpSeconds = 30;

PrintServerWatch g_watch = nullptr;
int g_waited = 0;
PrintServerResult g_result = PrintServerResult::kAnswered;
bool g_wait_ended = false;

int WhileWaiting(http_t*, void*) {
  ++g_waited;
  PrintWait next = PrintWait::kGoOn;
  // A set watch decides alone; the 30-second limit holds only without one.
  if (g_watch)
    next = g_watch(g_waited);
  else if (g_waited >= kUnwatchedGiveUpSeconds)
    next = PrintWait::kGiveUp;
  if (next == PrintWait::kGoOn) return 1;
  g_wait_ended = true;
  g_result = next == PrintWait::kStop ? PrintServerResult::kStopped : PrintServerResult::kNoAnswer;
  return 0;
}

}  // namespace

void SetPrintServerWatch(PrintServerWatch watch) {
  g_watch = watch;
}

PrintServerResult LastPrintServerResult() {
  return g_result;
}

http_t* ConnectPrintServer() {
  BeginPrintServerCall();
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr);
  if (!http) {
    g_result = PrintServerResult::kUnreachable;
    return nullptr;
  }
  // Installed only once connected, so kConnectTimeoutMs, not the watch, bounds the connection
  // attempt.
  httpSetTimeout(http, 1.0, WhileWaiting, nullptr);
  return http;
}

void BeginPrintServerCall() {
  g_waited = 0;
  g_wait_ended = false;
  g_result = PrintServerResult::kAnswered;
}

void EndPrintServerCall(http_t* http, bool answered) {
  // A wait ended by WhileWaiting has already stored kStopped or kNoAnswer, which must not become
  // kUnreachable.
  if (g_wait_ended || answered) return;
  // A failed call with none of these signs stays kAnswered.
  if (!http || httpError(http) != 0 || cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
    g_result = PrintServerResult::kUnreachable;
}

bool PrintServerConfigured() {
  if (std::getenv("CUPS_SERVER")) return true;
  const std::string home = HomeDirectory();
  if (PathExists(home + "/.cups/client.conf") || PathExists("/etc/cups/client.conf")) return true;
  const std::string server = cupsServer();
  // A leading slash means a local socket path, which counts only if it exists; a host name does
  // not.
  return !server.empty() && server[0] == '/' && PathExists(server);
}

}  // namespace platform
