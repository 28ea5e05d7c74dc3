// SPDX-License-Identifier: GPL-3.0-or-later
// Grapheme-to-phoneme conversion: whole-word exceptions, the stressed vowel,
// context rules (first matching rule wins), pauses for punctuation and the
// linking of a final r or s to a following vowel. The phoneme names are
// whatever the rules file writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ptfront {

// Loads the rules, then the exceptions; both must be read.
bool LoadPronunciation(const std::string& rules_path, const std::string& exceptions_path);
bool LoadRules(const std::string& path);
bool LoadExceptions(const std::string& path);
void ReleaseRules();
int RuleCount();
int ExceptionCount();

// The replacement of the word (upper case) or of the word without final
// S and M letters, which are kept; the word itself when none is found.
std::string ApplyWordExceptions(std::string_view word);
// Position (from 1) of the stressed letter of the word `upper` (upper
// case), or 0.
int FindStress(std::string_view upper);
// One line per phoneme (">" before the stressed one), then an empty line.
void ConvertWord(std::string_view word, int stress, std::vector<std::string>& lines);
// Prosody entries ("code|text") to the phoneme list, token lines included.
// A word's last phoneme "r2" or "s2" (a final r or s) becomes "r" or "z"
// before a word that begins with a vowel or glide, "R" or "s" elsewhere.
std::vector<std::string> ToPhonemes(const std::vector<std::string>& entries);

}  // namespace ptfront
