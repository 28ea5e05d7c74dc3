// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic translation: Portuguese text to the built-in synthesiser's
// phonetic string, by a rules file, an exceptions file and stress placing.
//
// The phonetic string holds, for each word, "[" then the word's units
// separated by "/", then "]". Upper-case vowels mark the stressed syllable.
#pragma once

#include <string>
#include <string_view>

// Both files are plain text (UTF-8 or CP1252); false when the file cannot be
// opened. Loading starts from empty tables.
bool LoadRules(const std::string& path);
bool LoadExceptions(const std::string& path);
void FreeRules();

// A run of words (letters and blanks, CP1252) to its phonetic string.
std::string TranslateText(std::string_view text);

// The steps of TranslateText, for the tests and the coverage tool.
// PrepareText rewrites accented letters as a letter and an accent mark and
// isolates control characters; PlaceStress upper-cases the stressed vowel of
// a lower-case word (unchanged when the rule of thumb finds none).
std::string PrepareText(std::string_view text);
std::string PlaceStress(std::string_view text);
