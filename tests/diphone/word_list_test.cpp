// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped rules and exceptions over Debian's whole Brazilian word list
// (package wbrazilian): every word of two or more syllables gets a stressed
// unit. Skipped when the list is not installed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "diphone/translate.h"
#include "platform/text.h"
#include "tools/syllables.h"

namespace {

constexpr const char* kWordList = "/usr/share/dict/brazilian";

bool HasStressedUnit(const std::string& phonetic) {
  for (char c : phonetic)
    if (c && std::strchr("AEIOU", c)) return true;
  return false;
}

TEST(WordList, EveryWordOfTwoOrMoreSyllablesHasAStressedUnit) {
  std::ifstream in(kWordList);
  if (!in) GTEST_SKIP() << kWordList << " not installed (package wbrazilian)";
  ASSERT_TRUE(LoadRules(FOLIANTE_SOURCE_DIR "/data/regras.rgr"));
  ASSERT_TRUE(LoadExceptions(FOLIANTE_SOURCE_DIR "/data/portug.exc"));
  int words = 0, checked = 0;
  std::vector<std::string> unstressed;
  for (std::string line; std::getline(in, line);) {
    const std::string word = platform::Utf8ToCp1252(line);
    ++words;
    // Names with capitals and abbreviations with a stop are words too; a
    // hyphenated entry is two words to the speech service.
    if (word.empty() || word.find_first_of("-'. ") != std::string::npos) continue;
    if (Syllables(word) < 2) continue;
    // A word without vowels (an abbreviation) is spelled, letter by letter.
    const std::string prepared = PrepareText(word);
    if (prepared.find_first_of("aeiouAEIOU") == std::string::npos) continue;
    ++checked;
    const std::string phonetic = TranslateText(word);
    if (!HasStressedUnit(phonetic)) unstressed.emplace_back(line).append(" ").append(phonetic);
  }
  FreeRules();
  EXPECT_GT(checked, 200000) << "of " << words << " lines";
  std::string shown;
  for (size_t i = 0; i < unstressed.size() && i < 40; ++i) shown += "\n  " + unstressed[i];
  EXPECT_EQ(unstressed.size(), 0u) << "words without a stressed unit, the first of them:" << shown;
}

}  // namespace
