// Diphone assembly: phonetic strings spoken from the diphone database into
// 8-bit 11025 Hz WAVE images handed to the speech service.
#pragma once

#include <string>
#include <string_view>

// The per-speed settings the speech service hands over (SINTETIZADOR keys).
struct SynthSpeedSettings {
  std::string DatabaseName;
  int DiphoneCut = 0;
  int DiphoneFloor = 0;
  int WordGap = 0;
};
void SetSynthSpeedSettings(const SynthSpeedSettings& settings);

// 0 ready; 1 a directory or a database file is missing; 2 the rules or the
// exceptions file is missing.
int SynthStart();
void SynthStop();
void SpeakPhonetic(std::string_view phonetic);
