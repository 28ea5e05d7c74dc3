// SPDX-License-Identifier: GPL-3.0-or-later
// The speech-dispatcher adapter's own view, for tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>

// When each kind of event last arrived (steady clock, nanoseconds; 0 never).
struct SpeechdEventTimes {
  int64_t begin_ns = 0;
  int64_t end_ns = 0;
  int64_t cancel_ns = 0;
};
SpeechdEventTimes SpeechdLastEventTimes();

// The voice number and the daemon's rate (-100..100) the last start set; 0
// without a connection. Voice 0: the user's own voice, told the language.
int SpeechdVoiceInUse();
int SpeechdRateInUse();
// The language the last start set ("pt-BR"); empty when it chose a voice
// by number or name, or without a connection.
std::string SpeechdLanguageInUse();
