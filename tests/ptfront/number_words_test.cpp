// SPDX-License-Identifier: GPL-3.0-or-later
// The number-word table: one recording per word, and the two written forms
// of a number.
#include "ptfront/number_words.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using ptfront::CardinalSequence;
using ptfront::JoinNumberWords;
using ptfront::NumberWord;

// The reader cuts recording names to 8 characters; two words whose names
// met would play one recording for both.
TEST(NumberWords, EveryWordHasARecordingOfItsOwn) {
  // Maps each recording name to the word that took it first. On a clash emplace keeps that first
  // word, so the message can name both.
  std::map<std::string, std::string> owner;
  ptfront::ForEachNumberWord([&owner](const NumberWord& w) {
    const std::string file = ptfront::RecordingName(w.name);
    EXPECT_LE(file.size(), 8u) << w.name;
    // The loop variable must be unsigned: as a signed char, an accented byte would be negative and
    // pass the test.
    for (unsigned char c : file) EXPECT_LT(c, 128) << file;
    const auto [at, fresh] = owner.emplace(file, w.name);
    EXPECT_TRUE(fresh) << w.name << " and " << at->second << " share " << file;
    EXPECT_NE(*w.text, 0) << w.name;
    EXPECT_NE(*w.phonemes, 0) << w.name;
  });
  // "dezesseis" and "dezessete" begin with the same seven letters, so after the underscore a plain
  // cut to eight would give "_dezesse" for both.
  EXPECT_EQ(owner.count("_dezeset"), 1u);
  EXPECT_EQ(owner.count("_dezesse"), 1u);
  EXPECT_EQ(owner.count("_milhoes"), 1u);
}

TEST(NumberWords, ANumberHasItsRecordingNamesAndItsWrittenWords) {
  struct Case {
    uint64_t value;
    bool feminine;
    const char* names;  // CP1252
    const char* text;   // UTF-8
  };
  // The gender changes only "um" and "dois" in the units: 1000001 is "um milhão e uma". The
  // literal with \xF5 is split because the "e" after it would count as a hexadecimal digit.
  const Case cases[] = {
      {3, false, "tres", "três"},
      {1001000, false, "um milh\xE3o e mil ", "um milhão e mil "},
      {2001003, false,
       "dois milh\xF5"
       "es mil e tres",
       "dois milhões mil e três"},
      {51, false, "cinquenta e um", "cinquenta e um"},
      {21, true, "vinte e uma", "vinte e uma"},
      {2, true, "duas", "duas"},
      {1000001, true, "um milh\xE3o e uma", "um milhão e uma"},
      {12, true, "doze", "doze"},
      {1000, true, "mil ", "mil "},
  };
  for (const Case& c : cases) {
    const auto words = CardinalSequence(c.value, c.feminine);
    EXPECT_EQ(JoinNumberWords(words, &NumberWord::name), c.names) << c.value;
    EXPECT_EQ(JoinNumberWords(words, &NumberWord::text), c.text) << c.value;
  }
}

}  // namespace
