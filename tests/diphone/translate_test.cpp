// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic translation: prepared text, exceptions with their suffix walk, the
// stress rule of thumb, rule files and both tables of context symbols.
#include "diphone/translate.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class TranslateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/traducaoXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    FreeRules();
    LoadExceptions(Write("vazio.exc", ""));
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    files_.push_back(path);
    return path;
  }
  void Rules(const std::string& text) { ASSERT_TRUE(LoadRules(Write("regras.rgr", text))); }
  void Exceptions(const std::string& text) {
    ASSERT_TRUE(LoadExceptions(Write("portug.exc", text)));
  }

  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(TranslateTest, PrepareTextRewritesLettersAndIsolatesWhatCannotBeSaid) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"kiwi", "kiui"},         // w beside letters is u
      {"y", "y"},               // alone it stays
      {"w y", "w y"},           // blanks are not letters
      {"Yoga", "ioga"},         // y before a letter
      {"d'\xE1gua", "da'gua"},  // elided d loses the apostrophe
      {"o'clock", "o'clock"},   // other apostrophes stay
      {"ca\xE7"
       "a",
       "cassa"},               // c cedilla
      {"\xC7\xC3O", "ssa~O"},  // capitals too
      {"p\xE3o m\xE3"
       "e",
       "pa~o ma~e"},                     // tilde
      {"caf\xE9 av\xF4", "cafe' avo^"},  // acute and circumflex
      {"\xE0 ling\x81i\xE7"
       "a",
       "a` lingu\"issa"},
      {"ma\xF1"
       "ana",
       "manhana"},  // n tilde
      {"a\x09"
       "b",
       "a \x01 b"},        // control characters
      {"\x9B", " \x01 "},  // a code with nothing to say
      {"\xD7\xF8", "x0"},
      {"\xAB\xBB", "\xAA\xBA"},
      // Growing replacements leave nothing behind unprocessed.
      {"\xE7\xE7\xE7\xE9", "sssssse'"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareText(c.in), c.out) << c.in;
}

TEST_F(TranslateTest, PlaceStressFollowsTheStateTable) {
  struct Case {
    const char* word;
    const char* stressed;
  } cases[] = {
      {"casa", "cAsa"},
      {"papai", "papAi"},
      {"saci", "sacI"},
      {"caqui", "caquI"},
      {"rainha", "raInha"},
      {"juiz", "juIz"},
      {"mar", "mar"},
      {"sol", "sOl"},
      {"ave", "Ave"},
      {"falam", "fAlam"},
      {"jardim", "jardIm"},
      {"casas", "cAsas"},
      {"peixe", "pEixe"},
      {"tia", "tIa"},
      {"saia", "sAia"},
      {"cafe'", "cafe'"},
      {"ma~e", "ma~e"},
      {"ia", "Ia"},
      // A first i or u that takes the stress, the u of qu and gu before a
      // vowel passed over, ou and a diphthong before rr kept together.
      {"uma", "Uma"},
      {"isso", "Isso"},
      {"porque", "pOrque"},
      {"segue", "sEgue"},
      {"clique", "clIque"},
      {"distingua", "distIngua"},
      {"guga", "gUga"},
      {"bairro", "bAirro"},
      {"lourdes", "lOurdes"},
      {"saiu", "saIu"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceStress(c.word), c.stressed) << c.word;
}

TEST_F(TranslateTest, UnitsAreJoinedWithSlashesAndTheStressedVowelIsMarked) {
  Rules("(K)= k|\n(A)=a|\n(S)=z|\n");
  EXPECT_EQ(TranslateText("casa"), "[ /_C/A/z/a]");
  EXPECT_EQ(TranslateText("kasa"), "[ k/A/z/a]");
  EXPECT_EQ(TranslateText("kasa kasa"), "[ k/A/z/a][ k/A/z/a]");
  EXPECT_EQ(TranslateText("  "), "");
}

TEST_F(TranslateTest, WordsWithoutVowelsAndLoneCharactersAreSpelled) {
  Rules("(A)=a|\n");
  EXPECT_EQ(TranslateText("ltda"), "[ /_L/ /_T/ /_D/a]");
  EXPECT_EQ(TranslateText("CPF"), "[ /_c][ /_p][ /_f]");
  EXPECT_EQ(TranslateText("y"), "[ /_y]");
  EXPECT_EQ(TranslateText("a\x01"), "[a][ /_\x01]");
}

TEST_F(TranslateTest, LoadRulesParsesEachFieldUpToItsDelimiter) {
  EXPECT_FALSE(LoadRules(dir_ + "/nao-existe.rgr"));
  Rules(
      "comentario sem parenteses\n"
      "(B)=b|resto ignorado\n"
      "(C)sem igual\n"
      "(G)=|\n"
      "(D=nunca\n"
      "()=vazio|\n"
      "(E)=abcdefghijklmno|\n"
      "(f)=minuscula|\n"
      "ABCDEFG(H)=h|\n");
  EXPECT_EQ(TranslateText("ba"), "[b/ /_A]");
  EXPECT_EQ(TranslateText("ca"), "[ /_C/ /_A]");  // a right context that never matches
  EXPECT_EQ(TranslateText("ga"), "[/ /_A]");      // an empty result
  EXPECT_EQ(TranslateText("da"), "[ /_D/ /_A]");
  EXPECT_EQ(TranslateText("e"), "[abcdefghijk]");
  EXPECT_EQ(TranslateText("fa"), "[ /_F/ /_A]");
  // The left context is cut to its first five characters, ABCDE.
  EXPECT_EQ(TranslateText("abcdeha"), "[ /_A/b/ /_C/ /_D/Abcdefghijk/h/ /_A]");
}

TEST_F(TranslateTest, FirstMatchingRuleInFileOrderWins) {
  Rules("(CH)=x|\n(C)+=s|\n(C)=k|\n(E)=e|\n(H)=|\n(A)=a|\n");
  EXPECT_EQ(TranslateText("chave"), "[x/A/ /_V/e]");
  EXPECT_EQ(TranslateText("ceca"), "[s/E/k/a]");
}

// Every case word has a vowel, so that it goes to the rules and is not spelled.
TEST_F(TranslateTest, LeftContextSymbols) {
  struct Case {
    const char* rule;
    const char* word;
    bool matches;
  } cases[] = {
      {"#(B)=X|", "aeb", true},   {"#(B)=X|", "kba", false},  {"#(B)=X|", "ba", false},
      {"K#(B)=X|", "kaeb", true}, {"K#(B)=X|", "ka'b", true}, {"%(B)=X|", "ba", true},
      {"%(B)=X|", "aba", false},  {"](B)=X|", "ab", true},    {"](B)=X|", "ob", true},
      {"](B)=X|", "a'b", true},   {"](B)=X|", "eb", false},   {"K](B)=X|", "ka^b", true},
      {"_(B)=X|", "ba", true},    {"_(B)=X|", "ib", true},    {"_(B)=X|", "e^b", true},
      {"_(B)=X|", "kba", false},  {"K_(B)=X|", "kab", true},  {"|(B)=X|", "nba", true},
      {"|(B)=X|", "rba", true},   {"|(B)=X|", "sba", true},   {"|(B)=X|", "lba", false},
      {"K(B)=X|", "kba", true},   {"K(B)=X|", "ba", false},   {"KA(B)=X|", "kab", true},
      {"KA(B)=X|", "akb", false},
  };
  for (const Case& c : cases) {
    Rules(c.rule);
    std::string out = TranslateText(c.word);
    EXPECT_EQ(out.find('X') != std::string::npos, c.matches) << c.rule << " " << c.word << out;
  }
}

TEST_F(TranslateTest, RightContextSymbols) {
  struct Case {
    const char* rule;
    const char* word;
    bool matches;
  } cases[] = {
      {"(B)#=X|", "bae", true},  {"(B)#K=X|", "baek", true},  {"(B)#K=X|", "ba'k", true},
      {"(B)#=X|", "bka", false}, {"(B)%=X|", "ab", true},     {"(B)%=X|", "ba", false},
      {"(B)&=X|", "abl", true},  {"(B)&=X|", "abz", true},    {"(B)&=X|", "abs", false},
      {"(B)*=X|", "abt", true},  {"(B)*=X|", "abh", true},    {"(B)*=X|", "abr", false},
      {"(B)*=X|", "ab", false},  {"(B)*T=X|", "abt", true},   {"(B)+=X|", "bi", true},
      {"(B)+=X|", "be", true},   {"(B)+K=X|", "be'k", true},  {"(B)+=X|", "ba", false},
      {"(B)[=X|", "ab", true},   {"(B)[=X|", "abt", true},    {"(B)[=X|", "abh", false},
      {"(B)[=X|", "ba", false},  {"(B)\\K=X|", "absk", true}, {"(B)\\K=X|", "abk", true},
      {"(B)\\%=X|", "ab", true}, {"(B)K=X|", "abk", true},    {"(B)K=X|", "ab", false},
  };
  for (const Case& c : cases) {
    Rules(c.rule);
    std::string out = TranslateText(c.word);
    EXPECT_EQ(out.find('X') != std::string::npos, c.matches) << c.rule << " " << c.word << out;
  }
}

TEST_F(TranslateTest, ExceptionsFindTheStemAndPutTheEndingBack) {
  Rules("(K)=k|\n(A)=a|\n(Z)=z|\n(S)=s|\n(M)=m|\n(E)=e|\n(O)=o|\n(F)=f|\n(L)=l|\n");
  Exceptions("# comentario sem igual\ncasa=kaza\nfala=fala|resto\n\nmesmo\n");
  EXPECT_EQ(TranslateText("casa"), "[k/A/z/a]");
  EXPECT_EQ(TranslateText("casas"), "[k/A/z/a/s]");
  EXPECT_EQ(TranslateText("falam"), "[f/A/l/a/m]");
  // No entry (the line without "=" never matches): the rules see it unchanged.
  EXPECT_EQ(TranslateText("mesmo"), "[m/E/s/m/o]");
  EXPECT_EQ(TranslateText("ms"), "[ /_m][ /_s]");
}

TEST_F(TranslateTest, ExceptionsAreSortedAndLimitedTo15000) {
  Rules("(A)=a|\n(B)=b|\n(Z)=z|\n");
  std::string text;
  // Letters only, so that every key is one word: b + four letters counting in base 26.
  auto key = [](int i) {
    std::string k = "b";
    for (int d = 0; d < 4; ++d, i /= 26) k += static_cast<char>('a' + i % 26);
    return k;
  };
  for (int i = 14999; i >= 0; --i) text += key(i) + "=a\n";
  text += "zzz=a\n";  // the 15001st entry is not read
  Exceptions(text);
  EXPECT_EQ(TranslateText(key(0)), "[a]");
  EXPECT_EQ(TranslateText(key(14999)), "[a]");
  EXPECT_EQ(TranslateText(key(7777)), "[a]");
  EXPECT_EQ(TranslateText("zzz"), "[ /_z][ /_z][ /_z]");
}

TEST_F(TranslateTest, FreeRulesEmptiesTheLists) {
  Rules("(A)=a|\n");
  FreeRules();
  EXPECT_EQ(TranslateText("a"), "[ /_A]");
}

}  // namespace
