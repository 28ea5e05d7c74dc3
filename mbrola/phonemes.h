// SPDX-License-Identifier: GPL-3.0-or-later
// The phoneme set of the Brazilian Portuguese database: the SAMPA-style
// names the front end writes, each with the espeak-ng phoneme its sound is
// made from. FORMAT.md lists the same set with examples.
#pragma once

#include <cstring>
#include <iterator>

namespace mbr {

enum class PhonemeKind { kSilence, kVowel, kGlide, kConsonant };

struct PhonemeInfo {
  const char* name;
  const char* espeak;  // the library's phoneme for it
  PhonemeKind kind;
  bool nasal;
  // The phoneme whose diphones stand in where the library renders a pair
  // badly; itself where none is needed.
  const char* stand_in;
};

inline constexpr PhonemeInfo kPhonemes[] = {
    {"_", "_", PhonemeKind::kSilence, false, "_"},
    {"a", "a", PhonemeKind::kVowel, false, "a"},
    {"6", "&", PhonemeKind::kVowel, false, "a"},
    {"e", "e", PhonemeKind::kVowel, false, "E"},
    {"E", "E", PhonemeKind::kVowel, false, "e"},
    {"i", "i", PhonemeKind::kVowel, false, "e"},
    {"o", "o", PhonemeKind::kVowel, false, "O"},
    {"O", "O", PhonemeKind::kVowel, false, "o"},
    {"u", "u", PhonemeKind::kVowel, false, "o"},
    {"6~", "&~", PhonemeKind::kVowel, true, "6"},
    {"e~", "e~", PhonemeKind::kVowel, true, "e"},
    {"i~", "i~", PhonemeKind::kVowel, true, "i"},
    {"o~", "o~", PhonemeKind::kVowel, true, "o"},
    {"u~", "u~", PhonemeKind::kVowel, true, "u"},
    {"j", "j", PhonemeKind::kGlide, false, "i"},
    {"w", "w", PhonemeKind::kGlide, false, "u"},
    // The library has no nasal glides: they are its glides after a nasal
    // vowel.
    {"j~", "j", PhonemeKind::kGlide, true, "j"},
    {"w~", "w", PhonemeKind::kGlide, true, "w"},
    {"p", "p", PhonemeKind::kConsonant, false, "b"},
    {"b", "b", PhonemeKind::kConsonant, false, "p"},
    {"t", "t", PhonemeKind::kConsonant, false, "d"},
    {"d", "d", PhonemeKind::kConsonant, false, "t"},
    {"k", "k", PhonemeKind::kConsonant, false, "g"},
    {"g", "g", PhonemeKind::kConsonant, false, "k"},
    {"f", "f", PhonemeKind::kConsonant, false, "v"},
    {"v", "v", PhonemeKind::kConsonant, false, "f"},
    {"s", "s", PhonemeKind::kConsonant, false, "z"},
    {"z", "z", PhonemeKind::kConsonant, false, "s"},
    {"S", "S", PhonemeKind::kConsonant, false, "Z"},
    {"Z", "Z", PhonemeKind::kConsonant, false, "S"},
    {"m", "m", PhonemeKind::kConsonant, false, "n"},
    {"n", "n", PhonemeKind::kConsonant, false, "m"},
    {"J", "J", PhonemeKind::kConsonant, false, "n"},
    {"l", "l", PhonemeKind::kConsonant, false, "r"},
    {"L", "L", PhonemeKind::kConsonant, false, "l"},
    {"r", "*", PhonemeKind::kConsonant, false, "l"},
    {"R", "x", PhonemeKind::kConsonant, false, "r"},
    {"tS", "tS", PhonemeKind::kConsonant, false, "t"},
    {"dZ", "dZ", PhonemeKind::kConsonant, false, "d"},
};

// Other names for the same sound.
struct PhonemeAlias {
  const char* name;
  const char* target;
};
inline constexpr PhonemeAlias kAliases[] = {
    {"X", "R"},  // the strong r written as the velar fricative it is
};

inline int FindPhonemeInfo(const char* name) {
  for (size_t i = 0; i < std::size(kPhonemes); ++i)
    if (std::strcmp(kPhonemes[i].name, name) == 0) return int(i);
  return -1;
}

inline int StandIn(int index) {
  return FindPhonemeInfo(kPhonemes[index].stand_in);
}

}  // namespace mbr
