// SPDX-License-Identifier: GPL-3.0-or-later
// Syllables counted from a text's spelling, for checking that speech has a
// plausible length. Shared by the voice checker and the voice data tests.
#pragma once

#include <cctype>
#include <cstring>
#include <string>

#include "diphone/translate.h"

// Syllables counted from the spelling: every vowel is a nucleus except an
// unaccented i or u after a vowel (a falling diphthong), the u of qu and gu
// before a vowel, and the e or o after a nasal a or o (ão, ãe, õe); a word
// without vowels is spelled, one and a half syllables a letter.
inline int Syllables(const std::string& cp1252) {
  std::string w = PrepareText(cp1252);
  int count = 0;
  auto vowel = [](char c) { return c && std::strchr("aeiouAEIOU", c); };
  for (size_t i = 0; i < w.size(); ++i) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(w[i])));
    if (!vowel(c)) continue;
    char before = i ? static_cast<char>(std::tolower(static_cast<unsigned char>(w[i - 1]))) : 0;
    char after = i + 1 < w.size() ? w[i + 1] : 0;
    bool accented = after == '\'' || after == '^';
    if ((c == 'i' || c == 'u') && vowel(before) && !accented) continue;
    if (c == 'u' && (before == 'q' || before == 'g') && vowel(after)) continue;
    if ((c == 'e' || c == 'o') && before == '~') continue;
    ++count;
  }
  // A word without vowels is spelled; letter names have one or two syllables.
  size_t letters = 0;
  bool spelled = true;
  for (size_t i = 0; i <= w.size(); ++i) {
    if (i == w.size() || w[i] == ' ') {
      if (spelled) count += static_cast<int>(3 * letters / 2);
      letters = 0;
      spelled = true;
    } else {
      ++letters;
      if (vowel(w[i])) spelled = false;
    }
  }
  return count;
}
