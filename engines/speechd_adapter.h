// The speech-dispatcher adapter's own view, for tests and the benchmark.
#pragma once

#include <cstdint>

// When each kind of event last arrived (steady clock, nanoseconds; 0 never).
struct SpeechdEventTimes {
  int64_t begin_ns = 0;
  int64_t end_ns = 0;
  int64_t cancel_ns = 0;
};
SpeechdEventTimes SpeechdLastEventTimes();

// The voice number and the daemon's rate (-100..100) the last start set; 0
// without a connection.
int SpeechdVoiceInUse();
int SpeechdRateInUse();
