// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the tests that hold a voice's transcriptions against espeak-ng's
// Brazilian Portuguese: the words drawn from Debian's Brazilian word list
// (package wbrazilian) and espeak-ng started on its pt-br voice. What each
// test reads of espeak-ng, and how it writes it, stays its own.
#pragma once

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace espeak_agreement {

inline constexpr const char* kWordList = "/usr/share/dict/brazilian";
inline constexpr size_t kSample = 2000;

// The words of the list that are neither names, abbreviations nor compounds
// (no capital, blank, hyphen, apostrophe or dot); false when the list is
// not installed.
inline bool ReadWordList(std::vector<std::string>& words) {
  std::ifstream in(kWordList);
  if (!in) return false;
  words.clear();
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.find_first_of("-'. ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
      continue;
    words.push_back(line);
  }
  return true;
}

// kSample of the words, drawn by a fixed seed: every run compares the same
// words, and each test its own sample.
inline void DrawSample(std::vector<std::string>& words, unsigned seed) {
  std::mt19937 random(seed);
  std::shuffle(words.begin(), words.end(), random);
  words.resize(kSample);
}

// espeak-ng synchronous, with the given initialisation options, on its
// Brazilian voice; false when either step fails.
inline bool StartBrazilianEspeak(int options) {
  return espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                           options | espeakINITIALIZE_DONT_EXIT) == 22050 &&
         espeak_SetVoiceByName("pt-br") == EE_OK;
}

}  // namespace espeak_agreement
