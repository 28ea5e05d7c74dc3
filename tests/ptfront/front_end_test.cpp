// SPDX-License-Identifier: GPL-3.0-or-later
// The whole front end with the voice's own data files: the phoneme lines
// that go to the synthesiser.
#include "ptfront/front_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "ptfront/normalise.h"
#include "ptfront/pronounce.h"
#include "ptfront/prosody.h"

namespace {

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string source = std::string(FOLIANTE_SOURCE_DIR) + "/data/mbrola/portug.";
    const std::string diphones = std::string(FOLIANTE_DATA_DIR) + "/mbrola/portug.dfn";
    if (!std::filesystem::exists(diphones)) GTEST_SKIP() << "no diphone list in this build";
    ASSERT_TRUE(ptfront::LoadPronunciation(source + "nrl", source + "exc"));
    ASSERT_TRUE(ptfront::LoadAbbreviations(source + "abr"));
    ASSERT_TRUE(ptfront::LoadProsody(source + "pro"));
    ASSERT_TRUE(ptfront::LoadDiphoneList(diphones));
    ptfront::ResetTiming();
  }
  void TearDown() override {
    ptfront::ReleaseRules();
    ptfront::ReleaseDiphoneList();
  }
};

// The name of the last phoneme the synthesiser gets for `word` (its comment
// line and the lines up to the next comment; fillers left out).
std::string LastPhonemeOf(const std::vector<std::string>& lines, const std::string& word) {
  std::string last;
  bool inside = false;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == ';') {
      if (inside) break;
      inside = line == ";" + platform::Utf8ToCp1252(word);
      continue;
    }
    if (!inside || line.empty() || line == "_ 50" || line == "y 50") continue;
    last = line.substr(0, line.find(' '));
  }
  return last;
}

// Liaison: a final s before a word that begins with a vowel is z, a final r
// there a tap; before a consonant or a pause they are s and the strong r.
TEST_F(FrontEndTest, FinalSAndRBeforeAVowelAreZAndATap) {
  struct Case {
    const char* text;
    const char* word;
    const char* last;
  };
  const Case cases[] = {
      {"os olhos", "os", "z"},      {"as asas", "as", "z"},    {"dois amigos", "dois", "z"},
      {"mas eu fico", "mas", "z"},  {"os homens", "os", "z"},  {"homens altos", "homens", "z"},
      {"luz acesa", "luz", "z"},    {"os carros", "os", "s"},  {"as casas.", "casas", "s"},
      {"os, olhos", "os", "s"},     {"mar azul", "mar", "r"},  {"falar alto", "falar", "r"},
      {"fazer isso", "fazer", "r"}, {"mar calmo", "mar", "R"}, {"vou falar.", "falar", "R"},
      {"mar, azul", "mar", "R"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines =
        ptfront::TextToPhonemeLines(platform::Utf8ToCp1252(c.text), 1.0, 1.0);
    EXPECT_EQ(LastPhonemeOf(lines, c.word), c.last) << c.text;
  }
}

}  // namespace
