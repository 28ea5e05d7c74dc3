// SPDX-License-Identifier: GPL-3.0-or-later
#include "ptfront/normalise.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/text.h"

namespace {

// Normalise takes and returns CP1252, while the literals here are UTF-8. Passing "á" without this
// would hand it two bytes instead of the single letter 0xE1.
std::string W(const char* utf8) {
  return platform::Utf8ToCp1252(utf8);
}
// Results go back to UTF-8 before the comparison, so the expected words can be written with their
// accents and a failure prints readably.
std::string U(const std::string& cp1252) {
  return platform::Cp1252ToUtf8(cp1252);
}

// Gives each test a loaded abbreviation table that holds one entry, SR. A group such as km is
// therefore unknown here and gets spelled out, unless the test writes and loads a file of its own.
class NormaliseTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time from overwriting or
  // deleting each other's file. The file has to be written before the load, which reads it from
  // disk.
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() / ("abr_" + std::to_string(::getpid()) + ".abr");
    Write("SR = senhor\n");
    ASSERT_TRUE(ptfront::LoadAbbreviations(path_.string()));
  }
  void TearDown() override { std::filesystem::remove(path_); }
  // The stream is a temporary, so it is closed and flushed when the statement ends and the file
  // can be loaded at once. Each call replaces the former contents, and binary mode keeps a "\r\n"
  // in the text exactly as given.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::filesystem::path path_;
};

// Both strings are UTF-8, and the blanks in `out` count: the comparison is exact, so doubled and
// trailing blanks are part of what is expected.
struct Case {
  const char* in;
  const char* out;
};

TEST_F(NormaliseTest, TextsComeOutAsWordsWithTheirBlanks) {
  // A number's words are followed by a blank of their own, besides the one in the text. "1.000
  // reais" shows three in a row: one ends "mil ", one follows the number, and one comes from the
  // input. A text of a single character, such as "!" or "á", is read by its name.
  const Case cases[] = {
      {"Sr. Silva", "senhor Silva"},
      {"O CPF de 3 pessoas.", "O  sêpêéfe de três  pessoas."},
      {"1.000 reais", "mil   reais"},
      {"Custa 3,50 hoje", "Custa três vírgula cinquenta  hoje"},
      {"tel 3241-5566", "tel  três dois quatro um traço cinco cinco seis seis "},
      {"O 2º lugar e a 3ª vez", "O segundo  lugar e a terceira  vez"},
      {"Ligue 0800 agora", "Ligue zero oitocentos  agora"},
      {"arquivo.txt", "arquivo ponto têxistê"},
      {"-5 graus", "menos cinco  graus"},
      {"a - b", "a , bê"},
      {"!", "exclamação"},
      {"3.14", "três ponto quatorze "},
      {"Fim...", "Fim... "},
      {"Ele é o Sr.", "Ele é o senhor."},
      {"sr. x", "senhor xis"},
      {"2 + 2 = 4", "dois   mais  dois   igual  quatro "},
      {"50% de 1.000.000", "cinquenta  porcento  de um milhão  "},
      {"R$ 5", "érre cifrão  cinco "},
      {"1º", "primeiro "},
      {"2ª", "segunda "},
      {"os 2os. e as 3as.", "os segundos  e as terceiras "},
      {"á", "A agudo"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(ptfront::Normalise(W(c.in))), c.out) << "in: " << c.in;
}

// Words must not run into one another where the text has no blank: a line
// end or a tab between two words, a number right behind letters.
TEST_F(NormaliseTest, WordsStayApart) {
  // A line end or tab becomes one blank, and "\r\n" counts as one line end. "10km" is spelled
  // because KM is not in the fixture's table; AbbreviationFileLines loads it and gets the full
  // word.
  const Case cases[] = {
      {"fim.\nOutro", "fim. Outro"},
      {"fim\r\nOutro", "fim Outro"},
      {"a\tb", "a bê"},
      {"linha\n", "linha "},
      {"A4", "A quatro "},
      {"MP3 e CD", "êmepê três  e  sê dê"},
      {"14h30", "quatorze agá trinta "},
      {"10km", "dez cáême"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(ptfront::Normalise(W(c.in))), c.out) << "in: " << c.in;
}

// A dot that ends a sentence or comes before a closing mark is punctuation:
// abbreviations before it are expanded, consonant groups spelled, and it is
// never read as "ponto"; a dot inside a name still is.
TEST_F(NormaliseTest, DotsThatEndASentence) {
  // The doubled blank in "O  sêpêéfe." is the text's own plus the one that begins the name " sê".
  // An abbreviation's dot goes with it before a comma or a closing bracket.
  const Case cases[] = {
      {"O CPF.", "O  sêpêéfe."}, {"Comprei um PC. Depois", "Comprei um pê sê. Depois"},
      {"(o Sr.)", "(o senhor)"}, {"Sr., bom dia", "senhor, bom dia"},
      {"o fim.)", "o fim.)"},    {"disse \"fim.\"", "disse  aspas fim. aspas "},
      {"Sim.; e", "Sim.; e"},    {"www.site.br", "www ponto site ponto bêérre"},
      {"v.2", "v ponto dois "},
  };
  for (const Case& c : cases) EXPECT_EQ(U(ptfront::Normalise(W(c.in))), c.out) << "in: " << c.in;
}

TEST_F(NormaliseTest, NumbersAsAPersonSaysThem) {
  // "0" alone gets the character's name, "zéro", while "nota 0" goes through the number reader and
  // gives "zero". In times, zero minutes are left out: "01:00" is only "uma hora".
  const Case cases[] = {
      {"nota 0", "nota zero "},
      {"0", "zéro"},
      {"11", "onze "},
      {"16", "dezesseis "},
      {"21", "vinte e um "},
      {"100", "cem "},
      {"101", "cento e um "},
      {"1000", "mil  "},
      {"1001", "mil e um "},
      {"2026", "dois mil e vinte e seis "},
      {"1.000.000", "um milhão  "},
      {"1º", "primeiro "},
      {"2ª", "segunda "},
      {"18/12/2026", "dezoito de dezembro de dois mil e vinte e seis "},
      {"1/5/99", "primeiro de maio de noventa e nove "},
      {"09:05", "nove horas e cinco minutos "},
      {"01:00", "uma hora "},
      {"22:01", "vinte e duas horas e um minuto "},
      {"00:30", "zero hora e trinta minutos "},
      {"12:30:05", "doze horas e trinta minutos e cinco segundos "},
      // Not a date or a time: read as numbers and signs.
      {"32/12/2026", "trinta e dois  barra doze  barra dois mil e vinte e seis "},
      {"25:00", "vinte e cinco :zero zero "},
      {"1/2", "um  barra dois "},
  };
  for (const Case& c : cases) EXPECT_EQ(U(ptfront::Normalise(W(c.in))), c.out) << "in: " << c.in;
}

TEST(CardinalWords, GroupsJoinedWithE) {
  // In these cases "e" comes before the last non-zero group when that is below 100 or a round
  // hundred: 1100 is "mil e cem", but 1120 is "mil cento e vinte". A value whose lowest group is
  // zero ends in a blank, as in "mil ".
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "zero"},
      {7, "sete"},
      {15, "quinze"},
      {21, "vinte e um"},
      {100, "cem"},
      {101, "cento e um"},
      {120, "cento e vinte"},
      {200, "duzentos"},
      {999, "novecentos e noventa e nove"},
      {1000, "mil "},
      {1001, "mil e um"},
      {1100, "mil e cem"},
      {1120, "mil cento e vinte"},
      {1234, "mil duzentos e trinta e quatro"},
      {2000, "dois mil "},
      {2300000, "dois milhões e trezentos mil "},
      // A thousand after a million is "mil", as people say it.
      {1001000, "um milhão e mil "},
      {2001000, "dois milhões e mil "},
      {1000000, "um milhão "},
      {1000000000, "um bilhão "},
      {3000000000000, "três trilhões "},
      {999999999999999,
       "novecentos e noventa e nove trilhões novecentos e noventa e nove "
       "bilhões novecentos e noventa e nove milhões novecentos e noventa e "
       "nove mil novecentos e noventa e nove"},
  };
  for (const auto& [value, words] : cases)
    EXPECT_EQ(U(ptfront::CardinalWords(value)), words) << value;
}

TEST(OrdinalWords, BothGendersUpToTheThousands) {
  using ptfront::Gender;
  // 1999 is the largest value here with ordinal words; 2000 and 0 come out as cardinals, whatever
  // the gender.
  const std::tuple<uint64_t, Gender, const char*> cases[] = {
      {1, Gender::kMasculine, "primeiro"},
      {1, Gender::kFeminine, "primeira"},
      {21, Gender::kMasculine, "vigésimo primeiro"},
      {21, Gender::kFeminine, "vigésima primeira"},
      {77, Gender::kFeminine, "septuagésima sétima"},
      {80, Gender::kMasculine, "octogésimo"},
      {400, Gender::kMasculine, "quadringentésimo"},
      {700, Gender::kMasculine, "septingentésimo"},
      {800, Gender::kMasculine, "octingentésimo"},
      {1999, Gender::kMasculine, "milésimo nongentésimo nonagésimo nono"},
      {2000, Gender::kMasculine, "dois mil "},
      {0, Gender::kFeminine, "zero"},
  };
  for (const auto& [value, gender, words] : cases)
    EXPECT_EQ(U(ptfront::OrdinalWords(value, gender)), words) << value;
}

TEST(ReadNumberWords, SeventeenDigitsAreFifteenThenTwo) {
  const std::string text = "12345678901234567";
  // `pos` is both input and output: reading starts there and leaves it on the first character not
  // taken, so the second call goes on from 15 and ends at 17.
  size_t pos = 0;
  const std::string first = ptfront::ReadNumberWords(text, pos);
  EXPECT_EQ(pos, 15u);
  EXPECT_EQ(U(first), U(ptfront::CardinalWords(123456789012345)));
  EXPECT_EQ(U(ptfront::ReadNumberWords(text, pos)), "sessenta e sete");
  EXPECT_EQ(pos, 17u);
  EXPECT_EQ(U(ptfront::Normalise(text)),
            U(ptfront::CardinalWords(123456789012345)) + " sessenta e sete ");
}

TEST(ReadNumberWords, ThousandsDotNeedsExactlyThreeDigits) {
  // The second value is where reading stops. "1.0000" stops at 1 because four digits follow the
  // dot. The last case has sixteen digits and five dots: fifteen digits and the dots make 20
  // characters, leaving one zero.
  const std::pair<const char*, size_t> cases[] = {
      {"1.000", 5},
      {"1.0000", 1},
      {"1.00", 1},
      {"12.345.678", 10},
      {"1.", 1},
      // The fifteen digits are counted across the dots, even inside a group.
      {"1.000.000.000.000.000", 20}};
  for (const auto& [text, end] : cases) {
    size_t pos = 0;
    ptfront::ReadNumberWords(text, pos);
    EXPECT_EQ(pos, end) << text;
  }
  // The fifteen digits taken are 100000000000000, "cem trilhões ", and the zero left over is then
  // read as a number of its own.
  EXPECT_EQ(U(ptfront::Normalise("1.000.000.000.000.000")), "cem trilhões  zero ");
}

TEST(CharacterName, TablesAndTheLowerCaseShift) {
  // An accented small letter shares the name of its capital, 0x20 below: 0xE1 is named as 0xC1.
  // Plain letters can differ by case, as "jota" and "jóta" do. An empty string means the character
  // has no name.
  const std::pair<unsigned char, const char*> cases[] = {
      {' ', "espaço"},      {'C', " sê"},         {'D', " dê"},
      {'j', "jota"},        {'J', "jóta"},        {'n', "ene"},
      {'N', "êne"},         {'~', "til"},         {0xA1, "exclamação reversa"},
      {0xC7, "Cê cedilha"}, {0xE7, "Cê cedilha"}, {0xE1, "A agudo"},
      {0xF7, "vezes"},      {0xE0, ""},           {0x7F, ""},
      {0xA0, ""},           {0xDD, ""},           {0xFF, ""},
  };
  for (const auto& [c, name] : cases) EXPECT_EQ(U(ptfront::CharacterName(c)), name) << int(c);
  // A character without a name, alone, leaves nothing to say.
  EXPECT_EQ(ptfront::Normalise("\x80"), "");
}

TEST_F(NormaliseTest, AbbreviationFileLines) {
  // Five entries come from these lines: the comment and the empty line are skipped, but the line
  // without "=" counts. Blanks around the name and the value are dropped, and so is the "\r".
  Write("  ; comment\n\nsr = senhor \r\ndra=doutora\nPÁG = página\nsem igual\nKM = quilômetros\n");
  ASSERT_TRUE(ptfront::LoadAbbreviations(path_.string()));
  EXPECT_EQ(ptfront::AbbreviationCount(), 5);
  // Names match in either case, accented letters included: "pág" finds PÁG.
  EXPECT_EQ(U(ptfront::FindAbbreviation("Sr")), "senhor");
  EXPECT_EQ(U(ptfront::FindAbbreviation("DRA")), "doutora");
  EXPECT_EQ(U(ptfront::FindAbbreviation(W("pág"))), "página");
  EXPECT_EQ(U(ptfront::FindAbbreviation("")), "sem igual");
  EXPECT_EQ(ptfront::FindAbbreviation("X"), "");
  // A known consonant group without its dot is read out in full.
  EXPECT_EQ(U(ptfront::Normalise("10 km")), "dez  quilômetros");
  // A load that fails also empties the table, so the five entries from before are gone.
  EXPECT_FALSE(ptfront::LoadAbbreviations(path_.string() + ".none"));
  EXPECT_EQ(ptfront::AbbreviationCount(), 0);
}

}  // namespace
