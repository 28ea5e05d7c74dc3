// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in words, their word files, and dates and times as heard.
#include "speech/numbers.h"

#include <gtest/gtest.h>

#include "console/window.h"
#include "speech/settings.h"
#include "speech_env.h"

namespace {

using speech_test::Heard;
using speech_test::Joined;

// The comparison is exact, trailing blank included: a group word such as "mil " keeps its space
// when nothing follows. The last group is joined with "e" when it is below a hundred or a round
// hundred: 1200 gives "mil e duzentos", 1234 "mil duzentos e trinta e quatro".
TEST(NumberToWords, ReadsTheTables) {
  struct Case {
    long long n;
    const char* words;
  };
  // Words are in Windows-1252. Some literals are split after \xF5 because a hex escape takes every
  // hex digit that follows, and the "e" of "es" is one.
  const Case cases[] = {
      {0, "zero"},
      {10, "dez"},
      {17, "dezessete"},
      {21, "vinte e um"},
      {100, "cem"},
      {101, "cento e um"},
      {110, "cento e dez"},
      {200, "duzentos"},
      {1000, "mil "},
      {1005, "mil e cinco"},
      {1200, "mil e duzentos"},
      {1234, "mil duzentos e trinta e quatro"},
      {1999, "mil novecentos e noventa e nove"},
      {2100, "dois mil e cem"},
      {2026, "dois mil e vinte e seis"},
      {100000, "cem mil "},
      {1000000, "um milh\xE3o "},
      {2000000,
       "dois milh\xF5"
       "es "},
      {2500000,
       "dois milh\xF5"
       "es e quinhentos mil "},
      // A thousand after millions is "mil", as at the start.
      {1001000, "um milh\xE3o e mil "},
      {1000000000, "um bilh\xE3o "},
      {1000000000000, "um trilh\xE3o "},
      {999999999999999,
       "novecentos e noventa e nove trilh\xF5"
       "es novecentos e noventa e nove bilh\xF5"
       "es novecentos e noventa e nove milh\xF5"
       "es novecentos e noventa e nove mil "
       "novecentos e noventa e nove"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToWords(c.n), c.words) << c.n;
}

// An empty result marks a number outside 0 to 999999999999999, the largest value in the table
// above.
TEST(NumberToWords, RefusesWhatItCannotSay) {
  EXPECT_EQ(NumberToWords(-1), "");
  EXPECT_EQ(NumberToWords(1000000000000000), "");
}

// A name is an underscore and at most seven letters. Plain cutting would give "dezessete" and
// "dezesseis" the same file, _dezesse, so the first is expected as _dezeset.
TEST(NumberWordFileName, CutsToEightCharactersWithoutAccents) {
  struct Case {
    const char* word;
    // Asks for the feminine form: "um" becomes _uma and "dois" becomes _duas, while "tres" stays
    // as it is.
    bool feminine_last;
    const char* name;
  };
  const Case cases[] = {
      {"quatrocentos", false, "_quatroc"},
      {"milh\xF5"
       "es",
       false, "_milhoes"},
      {"trilh\xF5"
       "es",
       false, "_trilhoe"},
      {"milh\xE3o", false, "_milhao"},
      {"dezessete", false, "_dezeset"},
      {"dezesseis", false, "_dezesse"},
      {"um", false, "_um"},
      {"um", true, "_uma"},
      {"dois", true, "_duas"},
      {"tres", true, "_tres"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberWordFileName(c.word, c.feminine_last), c.name) << c.word;
}

// Arguments are day, month and year; the result runs from 0 for Sunday to 6 for Saturday.
TEST(WeekdayOf, CountsFromSunday) {
  EXPECT_EQ(WeekdayOf(1, 1, 2000), 6);
  EXPECT_EQ(WeekdayOf(29, 2, 2024), 4);
  EXPECT_EQ(WeekdayOf(18, 12, 2026), 5);
  EXPECT_EQ(WeekdayOf(4, 3, 2001), 0);
}

class SpokenNumbers : public testing::Test {
 protected:
  // The service starts once for the whole suite, after the recordings and AUDIRA.INI exist, since
  // the file's DIRLETRAS leads it to the test's sounds.
  static void SetUpTestSuite() {
    speech_test::FillLettersDirectory();
    speech_test::WriteSuiteIni();
    SpeechStart(3, speech_test::MessagesDir());
  }
  void SetUp() override { speech_test::ClearTrace(); }
};

// Hours are feminine and minutes masculine: 2:01 has _duas but _um. Zero and one take the singular
// _hora, and a zero minute is left out together with its _e.
TEST_F(SpokenNumbers, SayTimesWithFeminineHours) {
  struct Case {
    int hour, minute;
    const char* heard;
  };
  const Case cases[] = {
      {1, 0, "_uma | _hora"},
      {2, 1, "_duas | _horas | _e | _um | _minuto"},
      {9, 5, "_nove | _horas | _e | _cinco | _minutos"},
      {21, 0, "_vinte | _e | _uma | _horas"},
      {0, 30, "_zero | _hora | _e | _trinta | _minutos"},
      {12, 17, "_doze | _horas | _e | _dezeset | _minutos"},
  };
  for (const Case& c : cases) {
    speech_test::ClearTrace();
    SpeakTime(c.hour, c.minute);
    EXPECT_EQ(Joined(Heard()), c.heard) << c.hour << ":" << c.minute;
  }
}

// The weekday is worked out from the date and comes first, day 1 is the ordinal _primeir, and the
// year is read as one full number.
TEST_F(SpokenNumbers, SayDatesWithTheWholeYear) {
  struct Case {
    int day, month, year;
    const char* heard;
  };
  const Case cases[] = {
      {1, 1, 2000, "_Sabado | _primeir | _de | _Janeiro | _de | _dois | _mil"},
      {2, 3, 2005, "_Quarta | _dois | _de | _Marco | _de | _dois | _mil | _e | _cinco"},
      {25, 9, 2010,
       "_Sabado | _vinte | _e | _cinco | _de | _Setembr | _de | _dois | _mil | _e | _dez"},
      {18, 2, 2026,
       "_Quarta | _dezoito | _de | _Feverei | _de | _dois | _mil | _e | _vinte | _e | _seis"},
      {1, 1, 2100, "_Sexta | _primeir | _de | _Janeiro | _de | _dois | _mil | _e | _cem"},
      {31, 12, 1999,
       "_Sexta | _trinta | _e | _um | _de | _Dezembr | _de | _mil | _novecen | _e | _noventa | _e "
       "| _nove"},
      {7, 9, 1822,
       "_Sabado | _sete | _de | _Setembr | _de | _mil | _oitocen | _e | _vinte | _e | _dois"},
  };
  for (const Case& c : cases) {
    speech_test::ClearTrace();
    SpeakDate(c.day, c.month, c.year);
    EXPECT_EQ(Joined(Heard()), c.heard) << c.day << "/" << c.month << "/" << c.year;
  }
}

TEST_F(SpokenNumbers, AWaitingKeyLeavesNothingHeard) {
  // The player refuses every piece while the key waits; the trace says
  // nothing was played, and the key is still there for the dialogue.
  ConsoleCharacter('x', 0);
  SpeakTime(9, 5);
  SpeakDate(2, 3, 2005);
  SpeakNumberWords(NumberToWords(123456), false);
  EXPECT_EQ(Joined(Heard()), "");
  ASSERT_TRUE(KeyAvailable());
  // Reading the key also empties the queue. SetUp clears only the trace, so a key left here would
  // silence the tests that follow.
  EXPECT_EQ(WaitKey(), 'x');
}

// 401 is "quatrocentos e um": with the file of its first word moved away, the remaining words are
// still played.
TEST_F(SpokenNumbers, MissingWordFilesAreSilent) {
  const std::string moved = speech_test::LettersDir() + "/_quatroc.wav";
  std::rename(moved.c_str(), (moved + ".fora").c_str());
  SpeakNumberWords(NumberToWords(401), false);
  // Put back because the whole suite shares this directory.
  std::rename((moved + ".fora").c_str(), moved.c_str());
  EXPECT_EQ(Joined(Heard()), "_e | _um");
}

// The trace holds the name as found on disk, so hearing _OITO shows that the lower-case word
// reached the renamed file.
TEST_F(SpokenNumbers, WordFilesAreFoundWhateverTheirCase) {
  const std::string name = speech_test::LettersDir() + "/_oito.wav";
  const std::string upper = speech_test::LettersDir() + "/_OITO.WAV";
  std::rename(name.c_str(), upper.c_str());
  SpeakNumberWords("oito", false);
  std::rename(upper.c_str(), name.c_str());
  EXPECT_EQ(Joined(Heard()), "_OITO");
}

}  // namespace
