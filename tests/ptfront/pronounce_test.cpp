// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptfront/pronounce.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"

namespace {

std::string W(const char* utf8) {
  return platform::Utf8ToCp1252(utf8);
}
std::string U(const std::string& cp1252) {
  return platform::Cp1252ToUtf8(cp1252);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += '|';
    out += U(l);
  }
  return out;
}

// Rules and exceptions written for one test.
class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("nrl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ptfront::ReleaseRules();
  }
  bool Load(const std::string& rules, const std::string& exceptions) {
    std::ofstream(dir_ / "r.nrl", std::ios::binary) << rules;
    std::ofstream(dir_ / "r.exc", std::ios::binary) << exceptions;
    return ptfront::LoadPronunciation((dir_ / "r.nrl").string(), (dir_ / "r.exc").string());
  }
  std::string Convert(const char* word, int stress) {
    std::vector<std::string> lines;
    ptfront::ConvertWord(W(word), stress, lines);
    return Joined(lines);
  }
  std::filesystem::path dir_;
};

// The last row: a final -ns is stressed as -m is (homens as homem, jardins
// as jardim); a bare final -n as any other consonant.
TEST(FindStress, TheStateMachineOnItsCases) {
  const std::pair<const char*, int> cases[] = {
      {"casa", 2},
      {"casas", 2},
      {"falar", 4},
      {"pegue", 2},
      {"rua", 2},
      {"muito", 2},
      {"aqui", 4},
      {"café", 4},
      {"meu", 2},
      {"peru", 4},
      {"jardim", 5},
      {"falam", 2},
      {"homem", 2},
      {"ontem", 1},
      {"fluido", 3},
      {"quase", 3},
      {"qual", 3},
      {"xyz", 2},
      {"bcd", 0},
      {"CASA", 2},
      {"ÁRVORE", 1},
      {"lâmpada", 2},
      {"guerra", 3},
      {"", 0},
      {"homens", 2},
      {"jovens", 2},
      {"itens", 1},
      {"bens", 2},
      {"jardins", 5},
      {"alguns", 4},
      {"sons", 2},
      {"parabéns", 6},
      {"abdomen", 6},
      // An acute or circumflex accent is the stress even with a tilde after
      // it: the tilde then marks only the nasal vowel.
      {"órgão", 1},
      {"órfãos", 1},
      {"bênção", 2},
      {"ímã", 1},
      {"sótão", 2},
      {"mãe", 2},
      {"limão", 4},
      {"põe", 2},
      // A hiatus before a last diphthong: the diphthong is stressed, not
      // the vowel before it.
      {"grampeai", 7},
      {"repovoai", 7},
      {"manuais", 5},
      {"desvirtuei", 9},
      {"campeeis", 6},
      {"sueis", 3},
      {"averiguei", 8},
      {"azuis", 3},
      {"papai", 4},
      // An i between vowels is a glide: the vowel before it is stressed.
      {"areia", 3},
      {"joia", 2},
      {"maio", 2},
      {"lastreies", 6},
      {"recreiem", 5},
      {"incendeiam", 7},
      {"tia", 2},
      {"rua", 2},
      // -ir- before a consonant after a vowel is a hiatus: its i is stressed.
      {"construirdes", 8},
      {"contrairdes", 7},
      {"atribuirmos", 7},
      {"bairro", 2},
      {"cadeira", 4},
  };
  for (const auto& [word, stress] : cases) EXPECT_EQ(ptfront::FindStress(W(word)), stress) << word;
}

TEST_F(RulesTest, ExceptionsKeepFinalSAndM) {
  ASSERT_TRUE(Load("(A)=a\n", "CASA=KAZA\nCASO\n"));
  EXPECT_EQ(ptfront::ApplyWordExceptions("CASA"), "KAZA");
  EXPECT_EQ(ptfront::ApplyWordExceptions("CASAS"), "KAZAS");
  EXPECT_EQ(ptfront::ApplyWordExceptions("CASAM"), "KAZAM");
  EXPECT_EQ(ptfront::ApplyWordExceptions("CASAMS"), "KAZAMS");
  EXPECT_EQ(ptfront::ApplyWordExceptions("CASO"), "CASO");
  EXPECT_EQ(ptfront::ApplyWordExceptions("SMS"), "SMS");
  // A line without "=" is no entry (it would make its word vanish).
  EXPECT_EQ(ptfront::ExceptionCount(), 1);
  // The search ends when only S and M letters were left: an entry with an
  // empty key replaces no word.
  ASSERT_TRUE(Load("(A)=a\n", "=X\nCASA=KAZA\n"));
  EXPECT_EQ(ptfront::ApplyWordExceptions("SMS"), "SMS");
  EXPECT_EQ(ptfront::ApplyWordExceptions("CASAS"), "KAZAS");
}

TEST_F(RulesTest, ExceptionsAreUpperCasedAndStopAtTheBar) {
  ASSERT_TRUE(Load("(A)=a\n", "ÁGUA=ágwa|comentário\nzeta=ZÉTA\n"));
  EXPECT_EQ(U(ptfront::ApplyWordExceptions(W("ÁGUA"))), "ÁGWA");
  EXPECT_EQ(U(ptfront::ApplyWordExceptions("ZETA")), "ZÉTA");
}

TEST_F(RulesTest, AmpersandSplitsAPhonemeStringAndTakesTheMark) {
  ASSERT_TRUE(Load("(A)=a&w\n(B)=b\n", ""));
  EXPECT_EQ(Convert("A", 0), "a|w|");
  EXPECT_EQ(Convert("A", 1), ">a|w|");
  EXPECT_EQ(Convert("BA", 2), "b|>a|w|");
  // The mark goes to the first sound at or after the stressed letter.
  ASSERT_TRUE(Load("(H)=\n(A)=a\n(B)=b\n", ""));
  EXPECT_EQ(Convert("BHA", 2), "b|>a|");
  // A letter without a rule is silent.
  EXPECT_EQ(Convert("BXA", 0), "b|a|");
}

TEST_F(RulesTest, FirstMatchingRuleWinsInFileOrder) {
  ASSERT_TRUE(Load("; comment line\n(AN)[=a~\n(A)=a\n(N)=n\nno parenthesis=x\n()=y\n", ""));
  EXPECT_EQ(ptfront::RuleCount(), 3);
  EXPECT_EQ(Convert("AN", 0), "a~|");
  EXPECT_EQ(Convert("ANA", 0), "a|n|a|");
}

TEST_F(RulesTest, RightContextPatterns) {
  struct Case {
    const char* rule;
    const char* word;
    const char* out;
  };
  const Case cases[] = {
      {"(C)#=V", "CA", "V|"},
      {"(C)#=V", "CB", "k|"},
      {"(C)#=V", "C", "k|"},
      {"(C)%=E", "C", "E|"},
      {"(C)%=E", "CA", "k|"},
      {"(C)&=L", "CL", "L|"},
      {"(C)&=L", "CZ", "L|"},
      {"(C)&=L", "CT", "k|"},
      // "*" tests without using the letter up: "*T" needs the T itself.
      {"(C)*T=S", "CT", "S|"},
      {"(C)*=S", "CL", "k|"},
      {"(C)*=S", "CR", "k|"},
      {"(C)+=F", "CE", "F|"},
      {"(C)+=F", "CÍ", "F|"},
      {"(C)+=F", "CA", "k|"},
      {"(C)[=B", "C", "B|"},
      {"(C)[=B", "CT", "B|"},
      {"(C)[=B", "CH", "k|"},
      {"(C)[=B", "CA", "k|"},
      {"(C)\\A=O", "CSA", "O|"},
      {"(C)\\A=O", "CA", "O|"},
      {"(C)\\A=O", "CB", "k|"},
      {"(C)A=X", "C", "k|"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(std::string(c.rule) + "\n(C)=k\n", ""));
    EXPECT_EQ(Convert(c.word, 0), c.out) << c.rule << " " << c.word;
  }
}

TEST_F(RulesTest, LeftContextPatterns) {
  struct Case {
    const char* rule;
    const char* word;
    const char* out;
  };
  const Case cases[] = {
      {"#(C)=V", "AC", "V|"},  {"#(C)=V", "BC", "k|"},   {"#(C)=V", "C", "k|"},
      {"%(C)=S", "C", "S|"},   {"%(C)=S", "AC", "k|"},   {"](C)=B", "OC", "B|"},
      {"](C)=B", "ÔC", "B|"},  {"](C)=B", "EC", "k|"},   {"_(C)=U", "C", "U|"},
      {"_(C)=U", "EC", "U|"},  {"_(C)=U", "TC", "k|"},   {"B_(C)=U", "BEC", "U|"},
      {"B_(C)=U", "EC", "k|"}, {"|(C)=N", "NC", "N|"},   {"|(C)=N", "SC", "N|"},
      {"|(C)=N", "TC", "k|"},  {"QU(C)=Q", "QUC", "Q|"}, {"QU(C)=Q", "UC", "k|"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(std::string(c.rule) + "\n(C)=k\n", ""));
    std::vector<std::string> lines;
    const std::string word = W(c.word);
    ptfront::ConvertWord(word, 0, lines);
    // Only the sound of the C counts; the letters before it have no rules.
    EXPECT_EQ(Joined(lines), c.out) << c.rule << " " << c.word;
  }
}

TEST_F(RulesTest, MissingFilesFailTheLoad) {
  ASSERT_TRUE(Load("(A)=a\n", ""));
  EXPECT_FALSE(ptfront::LoadPronunciation((dir_ / "none.nrl").string(), (dir_ / "r.exc").string()));
  EXPECT_FALSE(ptfront::LoadPronunciation((dir_ / "r.nrl").string(), (dir_ / "none.exc").string()));
}

TEST_F(RulesTest, TokensBecomePausesWordsAndLiaison) {
  ASSERT_TRUE(
      Load("(MAR)=m&a&r2\n(AZUL)=a&z&u&w\n(A)=a\n(L)=l\n(TO)=t&u\n(MAS)=m&a&s2\n"
           "(OS)=u&s2\n",
           ""));
  const std::vector<std::string> lines =
      ptfront::ToPhonemes({"555|", "565|mar", "531|azul", "555|,", "555|mas", "555|alto", "555|os",
                           "555|azul", "555|mas", "555| ", "555|azul"});
  // r2 and s2 before a vowel, stressed or not, become r and z; before a
  // pause, a blank or the end they are R and s.
  EXPECT_EQ(Joined(lines),
            ";555||__||;565|mar|m|a|r||;531|azul|a|z|u|w||;555|,|_,|"
            ";555|mas|m|a|z||;555|alto|>a|l|t|u||;555|os|u|z||;555|azul|a|z|u|w||"
            ";555|mas|m|a|s||;555| |;555|azul|a|z|u|w||__");
  EXPECT_EQ(Joined(ptfront::ToPhonemes({"555|mar", "555|,", "555|os"})),
            ";555|mar|m|a|R||;555|,|_,|;555|os|u|s||__");
}

TEST_F(RulesTest, ShortAndListedWordsGetNoMark) {
  ASSERT_TRUE(Load("(A)=a\n(O)=o\n(S)=s\n(I)=i\n(M)=m\n(N)=n\n(Ã)=a~\n(R)=r\n(P)=p\n", ""));
  const std::vector<std::string> lines =
      ptfront::ToPhonemes({"555|as", "555|sim", W("555|não"), "555|por", "555|mais", "555|pois"});
  EXPECT_EQ(Joined(lines),
            ";555|as|a|s||;555|sim|s|i|m||;555|não|n|a~|o||;555|por|p|o|r||"
            ";555|mais|m|>a|i|s||;555|pois|p|>o|i|s||__");
}

// The voice's own rules and exceptions on words chosen for the hard cases
// of Brazilian Portuguese: every phoneme, ">" before the stressed one.
TEST(Pronunciation, BrazilianWords) {
  const std::string dir = std::string(FOLIANTE_SOURCE_DIR) + "/data/mbrola/";
  ASSERT_TRUE(ptfront::LoadPronunciation(dir + "portug.nrl", dir + "portug.exc"));
  const std::pair<const char*, const char*> cases[] = {
#include "pronunciation_cases.inc"
  };
  EXPECT_GE(std::size(cases), 150u);
  for (const auto& [word, phonemes] : cases) {
    const std::string upper = platform::Cp1252UpperText(W(word));
    const std::string replaced = ptfront::ApplyWordExceptions(upper);
    std::vector<std::string> lines;
    ptfront::ConvertWord(replaced, ptfront::FindStress(replaced), lines);
    std::string got;
    // A word's final r and s as before a pause.
    for (const std::string& l : lines)
      if (!l.empty()) got += (got.empty() ? "" : " ") + (l == "r2" ? "R" : l == "s2" ? "s" : U(l));
    EXPECT_EQ(got, phonemes) << word;
  }
  ptfront::ReleaseRules();
}

}  // namespace
