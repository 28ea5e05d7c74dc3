// SPDX-License-Identifier: GPL-3.0-or-later
// The espeak-ng adapter's own view, for tests and the voice listing: what
// the last start really set in the library.
#pragma once

#include <string>

struct EspeakInUse {
  std::string voice;  // espeak-ng's identifier of the voice, e.g. "roa/pt-BR"
  int rate = 0;       // words per minute
  int pitch = 0;      // 0..100
  int volume = 0;     // 0..200, 100 its own
};
EspeakInUse EspeakSettingsInUse();

// espeak-ng's pitch for a configured pitch in hertz.
int EspeakPitchFor(int hertz);

// espeak-ng's voices whose identifier begins so speak through the MBROLA
// program, which espeak-ng runs apart; they are never chosen by language.
inline constexpr const char* kEspeakOtherSynthesiser = "mb/";
// The volume every start sets: espeak-ng's own 100 is quieter than the
// built-in voice's speech.
inline constexpr int kEspeakVolume = 130;
