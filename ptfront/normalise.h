// SPDX-License-Identifier: GPL-3.0-or-later
// Text normalisation for the MBROLA voice: numbers, ordinals, dates and
// times, abbreviations from a file, consonant groups spelled letter by
// letter, and the names of symbols become Portuguese words. Letters, blanks
// and the punctuation the prosody uses pass through. All text is CP1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ptfront {

enum class Gender { kMasculine, kFeminine };

// Reads "KEY = expansion" lines (";" starts a comment). False when the file
// cannot be read; the table is emptied either way.
bool LoadAbbreviations(const std::string& path);
// The expansion of the word (compared in upper case), or empty.
std::string FindAbbreviation(std::string_view word);
int AbbreviationCount();

// The spoken name of one character, or empty.
std::string CharacterName(unsigned char c);

std::string Normalise(std::string_view input);

// Reads the number at `pos` (digits, thousands dots, an ordinal sign, or a
// run of digits and dashes read digit by digit); `pos` moves past it.
std::string ReadNumberWords(std::string_view text, size_t& pos);
// value < 10^15.
std::string CardinalWords(uint64_t value);
std::string OrdinalWords(uint64_t value, Gender gender);
// The word at `pos`, or its letter names when it is a group of consonants
// that is no abbreviation.
std::string ReadWord(std::string_view text, size_t& pos);

}  // namespace ptfront
