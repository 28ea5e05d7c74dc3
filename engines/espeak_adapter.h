// The espeak-ng adapter's own view, for tests and the voice listing: what
// the last start really set in the library.
#pragma once

#include <string>

struct EspeakInUse {
  std::string voice;  // espeak-ng's identifier of the voice, e.g. "roa/pt-BR"
  int rate = 0;       // words per minute
  int pitch = 0;      // 0..100
};
EspeakInUse EspeakSettingsInUse();

// espeak-ng's pitch for a configured pitch in hertz.
int EspeakPitchFor(int hertz);
