// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of speech-dispatcher as the engine of the SAPI 5 kinds, through
// the program's own adapter: from EngineSpeak to the daemon's begin event,
// and from EngineSilence to its cancel event, each timed on the steady
// clock where libspeechd delivers the event.
//
// Usage: speechd_latency [ROUNDS]   (SPEECHD_ADDRESS names the daemon)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/window.h"
#include "engines/dispatcher.h"
#include "engines/speechd_adapter.h"

namespace {

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits (up to two seconds) until `field` of the event times moves past
// `after`; its value, or 0.
int64_t WaitEvent(int64_t SpeechdEventTimes::*field, int64_t after) {
  const int64_t end = Now() + 2'000'000'000;
  while (Now() < end) {
    const int64_t at = SpeechdLastEventTimes().*field;
    if (at > after) return at;
  }
  return 0;
}

void Print(const char* what, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("%s: no event arrived\n", what);
    return;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s: min %.2f ms, median %.2f ms, max %.2f ms over %zu\n", what, ms.front(),
              ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
  const int64_t before_start = Now();
  if (!EngineStart(1, 0, 0, 5, "")) {
    std::fprintf(stderr, "speech-dispatcher did not start\n");
    return 1;
  }
  std::printf("start (connection, voice list, settings): %.1f ms\n", (Now() - before_start) / 1e6);
  std::vector<double> begin_ms, cancel_ms;
  for (int i = 0; i < rounds; ++i) {
    const int64_t said = Now();
    EngineSpeak("Uma frase bastante longa, para que o cancelamento chegue no meio dela.");
    const int64_t begun = WaitEvent(&SpeechdEventTimes::begin_ns, said);
    if (begun) begin_ms.push_back((begun - said) / 1e6);
    const int64_t silenced = Now();
    EngineSilence();
    const int64_t cancelled = WaitEvent(&SpeechdEventTimes::cancel_ns, silenced);
    if (cancelled) cancel_ms.push_back((cancelled - silenced) / 1e6);
    while (EngineBusy(false)) WaitMessage();
  }
  Print("say -> begin event", begin_ms);
  Print("cancel -> cancel event", cancel_ms);
  EngineStop();
  return 0;
}
