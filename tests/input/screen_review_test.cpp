// SPDX-License-Identifier: GPL-3.0-or-later
// The screen review driven by scripted keys over a fixed screen; what it
// says, clicks and beeps is read back from the trace.
#include "input/screen_review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/window.h"
#include "tests/input/key_script.h"

using namespace keys;

namespace {

// Feeds scripted keys to the screen review over a painted screen and checks what was said, clicked
// and beeped against expected trace lines. The fixture paints the screen before each test; its
// Review helper places the cursor, queues the script with a closing Esc, runs ScreenReview until
// it returns and hands back the filtered trace. Tests compare those lines joined by "|", or look
// at the cursor, the clipboard or the last row instead. Search text outlives a review, so the
// calls in the search test depend on their order. The written-out positions take a screen of 25
// rows and 80 columns.
const Key kSayPosition = CtrlChar('k');
const Key kF1 = F(1);
const Key kF6 = F(6);
const Key kCtrlLeft = Vk(platform::kVkLeft, kModCtrl);
const Key kCtrlRight = Vk(platform::kVkRight, kModCtrl);

// The screen every case starts from (rows 1..8; the rest blank).
const char* const kScreen[] = {
    "FOLIANTE - impressao formatada",
    "Nome: carta.txt   Copias: 2",
    "--------------------",
    "BRT casa e mar",
    "",
    "um dois tres um",
    "fim da linha oitenta",
    "",
};

// Gives each test the same painted screen and fails one that leaves keys unread. Expected
// positions are plain numbers, so moving or rewording a row of the screen changes the answers of
// many cases at once.
class ScreenReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TracePath();
    ClearScreen();
    DrainQueue();
    // Rows count from 1 and the array from 0. An empty entry writes nothing but holds its row,
    // which is why "um dois tres um" stands on row 6 and not 5.
    for (size_t i = 0; i < std::size(kScreen); ++i) {
      MoveCursor(1, static_cast<int>(i) + 1);
      ConsoleWrite(kScreen[i], std::strlen(kScreen[i]));
    }
    // Row 9: every column written, so the line end is column 81.
    MoveCursor(1, 9);
    const std::string full(ScreenColumns, 'x');
    ConsoleWrite(full.data(), full.size());
    // Row 10: three fields told apart by colour alone.
    MoveCursor(1, 10);
    // Read before the colours change: the middle field is written in it, and it is set again
    // afterwards so that later writes do not take on the last field's colour.
    const uint8_t plain = TextAttribute();
    // AZUL takes columns 1 to 4, " cinza " columns 5 to 11 and VERM 12 to 15; the two blanks carry
    // the middle attribute and so belong to that field. The first pair names its type and the
    // other two take it from there.
    for (const auto& [text, attribute] :
         {std::pair<std::string, uint8_t>{"AZUL", 0x1E}, {" cinza ", plain}, {"VERM", 0x4F}}) {
      SetTextAttribute(attribute);
      ConsoleWrite(text.data(), text.size());
    }
    SetTextAttribute(plain);
  }
  void TearDown() override {
    // Review puts an Esc behind every script, so a script read to its end leaves nothing. A count
    // above zero means some earlier key ended the review and the rest was not tried.
    EXPECT_EQ(KeysLeft(), 0u) << "the review ended before the script did";
    DrainQueue();
  }

  // Runs the review from the cursor at (column, row); the trace lines of
  // what was heard, without the words said on entering and on leaving.
  std::vector<std::string> Review(const Script& script, int column = 1, int row = 1) {
    // The review begins at the cursor, so this comes first. The mark is taken before the keys are
    // queued and the review runs, which keeps the painting and earlier reviews out of the result.
    MoveCursor(column, row);
    const size_t mark = TraceMark();
    TypeLazily(script + Script(kEsc));
    ScreenReview();
    std::vector<std::string> heard;
    // Keeps speech, spelled characters, clicks, beeps and played sounds, in the order they were
    // traced; other trace lines are dropped. rfind with position 0 is a test for a prefix.
    for (const std::string& line : TraceSince(mark)) {
      if (line.rfind("speak ", 0) == 0 || line.rfind("char ", 0) == 0 || line == "click" ||
          line == "beep" || line.rfind("play ", 0) == 0)
        heard.push_back(line);
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one. The
    // test therefore goes on after a failure, and the size is asked again below before front and
    // back are touched.
    EXPECT_GE(heard.size(), 2u);
    if (heard.size() >= 2) {
      EXPECT_EQ(heard.front(), "speak Revisão da tela") << "entering is said in words";
      EXPECT_EQ(heard.back(), "speak Fim da revisão") << "and so is leaving";
      heard.pop_back();
      heard.erase(heard.begin());
    }
    return heard;
  }
};

// Turns {"beep", "speak 4 1"} into "beep|speak 4 1". One string per case lets a failure show the
// whole sequence, with missing, extra and swapped sounds in it.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += (all.empty() ? "" : "|") + l;
  return all;
}

// One run of the review. The start is given as column, then row, but the review speaks a position
// as row, then column: a start of 3, 4 left unmoved is heard as "speak 4 3".
struct Case {
  const char* name;
  int column, row;
  Script keys;
  std::string heard;  // trace lines joined by "|"
};

// End on the row of 80 x's says its one word, spelled: no vowel in it.
const std::string kEightyXs = [] {
  std::string s;
  // The bar follows the last x too, so an expected string can continue straight after it, as the
  // right arrow case does with its blank, beep and position.
  for (int i = 0; i < ScreenColumns; ++i) s += "char x|";
  return s;
}();

// Each case is one script from one start. Most end with Ctrl+K, which speaks the position, so a
// case checks both the sounds of a command and where it left the review.
TEST_F(ScreenReviewTest, KeysSayWhatTheTableSays) {
  // Columns follow from the painted text. In "BRT casa e mar" the words start at 1, 5, 10 and 12
  // and the line ends at 15, one past the last letter. Tab lands two columns past the last cell of
  // a field: Nome ends at 4 and gives 6, " cinza " ends at 11 and gives 13, and the word said is
  // still the whole VERM. FT from row 10 clicks once a row, 16 times up to row 25, where a blank
  // line ends at column 1.
  const Case cases[] = {
      {"a rule of dashes: three said, three clicks, the position past it", 1, 3,
       Script(kF1).Add(kSayPosition),
       "speak ---|char -|char -|char -|click|click|click|speak 3 21"},
      {"a word of consonants is spelled, one with a vowel spoken", 1, 4,
       Script(kF1).Add(kF1).Add(kSayPosition), "char B|char R|char T|speak casa|speak 4 9"},
      {"F1 skips the blanks before a word", 4, 4, Script(kF1), "speak casa"},
      {"right arrow at the line end: a blank, then the correction to 80", 1, 9,
       Script(kEnd).Add(kRight).Add(kSayPosition), kEightyXs + "char  |beep|speak 9 80"},
      {"left arrow at column 1: beep, and the correction beeps again", 1, 4,
       Script(kLeft).Add(kSayPosition), "beep|beep|speak 4 1"},
      {"left and backspace say the character before", 3, 4,
       Script(kLeft).Add(kBackspace).Add(kSayPosition), "char R|char B|speak 4 1"},
      {"right says the character and moves on", 1, 4, Script(kRight).Add(kRight), "char B|char R"},
      {"F6 1 2 0 5 goes to line 12 column 5", 1, 1, Script(kF6).Add("1205").Add(kSayPosition),
       "speak Entre linha e coluna|char 1|char 2|char 0|char 5|speak 12 5"},
      {"F6 9 9 9 9 is corrected with two beeps", 1, 1, Script(kF6).Add("9999").Add(kSayPosition),
       "speak Entre linha e coluna|char 9|char 9|char 9|char 9|beep|beep|speak 25 80"},
      {"F6 with a letter gives up with two beeps", 3, 4, Script(kF6).Add("1x").Add(kSayPosition),
       "speak Entre linha e coluna|char 1|beep|beep|"
       "speak Digite quatro algarismos dois da linha e dois da coluna|speak 4 3"},
      {"end of line goes past the last letter and says the last word", 1, 2,
       Script(kEnd).Add(kSayPosition), "speak 2|speak 2 28"},
      {"end of a blank line is column 1", 9, 5, Script(kEnd).Add(kSayPosition), "speak 5 1"},
      {"home says the first word", 7, 2, Script(kHome).Add(kSayPosition), "speak Nome|speak 2 1"},
      {"up at line 1 beeps", 5, 1, Script(kUp).Add(kSayPosition), "beep|speak 1 1"},
      {"down reads the next line word by word, restoring the position", 5, 3,
       Script(kDown).Add(kSayPosition),
       "click|char B|char R|char T|speak casa|speak e|speak mar|click|speak 4 1"},
      {"enter moves down without reading", 5, 3, Script(kEnter).Add(kSayPosition),
       "click|speak 4 1"},
      {"next word clicks, at the end it beeps and goes to the line end", 1, 4,
       Script(kCtrlRight)
           .Add(kSayPosition)
           .Add(kCtrlRight)
           .Add(kCtrlRight)
           .Add(kCtrlRight)
           .Add(kSayPosition),
       "click|speak casa|speak 4 5|click|speak e|click|speak mar|beep|speak 4 15"},
      {"previous word from inside the first word beeps at column 1", 3, 4,
       Script(kCtrlLeft).Add(kSayPosition), "beep|speak 4 1"},
      {"previous word clicks back to the start of the word", 12, 4,
       Script(kCtrlLeft).Add(kSayPosition), "click|speak 4 10"},
      {"tab goes to the next field and says its word", 1, 2, Script(kTab).Add(kSayPosition),
       "click|speak carta|speak 2 6"},
      {"IL reads the line up to the position", 9, 4, Script("il").Add(kSayPosition),
       "char B|char R|char T|speak casa|click|speak 4 9"},
      {"FL reads from the position", 10, 4, Script("FL"), "speak e|speak mar|click"},
      {"IT at the very start has nothing to read", 1, 1, Script("IT"), "beep"},
      {"a bad first letter is the error signal", 1, 1, Script("X"), "beep|click|beep"},
      {"a bad second letter is the error signal", 1, 1, Script("TX"), "beep|click|beep"},
      {"a key of no use is the error signal", 1, 1, Script("7"), "beep|click|beep"},
      {"the field of Ctrl+F1 stops at the separator", 1, 2, Script(Vk(platform::kVkF1, kModCtrl)),
       "speak Nome|click"},
      {"TC reads the field of one colour", 2, 10, Script("TC").Add(kSayPosition),
       "speak AZUL|click|speak 10 2"},
      {"FC reads the field from the position", 3, 10, Script("fc"), "speak UL|click"},
      {"tab goes past the end of a field of one colour", 2, 10,
       Script(kTab).Add(kSayPosition).Add(kTab).Add(kSayPosition),
       "click|speak cinza|speak 10 6|click|speak VERM|speak 10 13"},
      {"IT ends on the position's line at column 1", 6, 2, Script("IT").Add(kSayPosition),
       "speak FOLIANTE|speak -|char -|speak impressao|speak formatada|click|speak Nome|speak :|"
       "char :|click|speak 2 1"},
      {"FT ends at the line end of the last line", 1, 10, Script("FT").Add(kSayPosition),
       "speak AZUL|speak cinza|speak VERM|click|click|click|click|click|click|click|click|click|"
       "click|click|click|click|click|click|click|speak 25 1"},
      {"Ctrl+Page Down goes to the last letter and reads its line", 1, 1,
       Script(Vk(platform::kVkNext, kModCtrl)).Add(kSayPosition),
       "speak AZUL|speak cinza|speak VERM|click|speak 10 15"},
  };
  // All cases share one SetUp, so the screen is not painted again between them and a case must
  // leave it as it was. The queue is drained so that one case's keys cannot reach the next.
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(Review(c.keys, c.column, c.row)), c.heard) << c.name;
    DrainQueue();
  }
}

TEST_F(ScreenReviewTest, TheCursorFollowsThePositionAndComesBack) {
  int seen_column = 0, seen_row = 0;
  MoveCursor(20, 7);
  // Queued by hand, so the Esc that ends the review is part of the script here. F6 takes row
  // before column: 0310 is row 3, column 10. The probe comes after the fourth digit and reads the
  // cursor while the review is still running.
  TypeLazily(Script(kF6)
                 .Add("0310")
                 .Add(Probe([&] {
                   seen_column = CursorColumn();
                   seen_row = CursorRow();
                 }))
                 .Add(kEsc));
  ScreenReview();
  EXPECT_EQ(seen_column, 10);
  EXPECT_EQ(seen_row, 3);
  // Leaving puts the cursor back at column 20, row 7, where it stood on entry, and not where the
  // review had moved.
  EXPECT_EQ(CursorColumn(), 20);
  EXPECT_EQ(CursorRow(), 7);
}

TEST_F(ScreenReviewTest, TheWholeScreenIsReadWordByWordWithAClickBetweenLines) {
  const std::vector<std::string> heard = Review(Script("TT").Add(kSayPosition));
  const std::string all = Joined(heard);
  // Cut at the first word of row 2, which leaves row 1 with its closing click. A single dash is
  // spoken and spelled without clicks of its own, unlike the long rule on row 3.
  EXPECT_EQ(all.substr(0, all.find("|speak Nome")),
            "speak FOLIANTE|speak -|char -|speak impressao|speak formatada|click");
  // One click a line, and three for the rule of dashes.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "click"), ScreenRows + 3);
  EXPECT_EQ(heard.back(), "speak 25 1") << "TT ends at the line end of the last line";
}

TEST_F(ScreenReviewTest, AKeyDuringReadingStopsItAndIsTheNextCommand) {
  // The second letter arrives with Ctrl+K already behind it in the queue.
  const Script keys = Script("T").Add(Probe([] {
    Press(Ch('T'));
    Press(kSayPosition);
  }));
  const std::vector<std::string> heard = Review(keys);
  ASSERT_FALSE(heard.empty());
  // Row 1 has 30 letters, so 31 is its line end: the stopped reading leaves the position on the
  // row it was reading, where a full TT would give 25 1. No click is heard because the row was not
  // finished.
  EXPECT_EQ(heard.back(), "speak 1 31") << Joined(heard);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "click"), 0) << Joined(heard);
  EXPECT_LE(heard.size(), 2u) << "no more than one word before the key: " << Joined(heard);
}

TEST_F(ScreenReviewTest, CtrlCCopiesEveryLineWithItsLineEnd) {
  Review(Script(CtrlChar('c')));
  // Each row is copied at full width plus CR LF, 82 characters, so 25 rows make 2050. The spare 16
  // leave room for the terminator and let a copy that is too long show up in the size check.
  std::vector<char> buffer(ScreenRows * (ScreenColumns + 2) + 16);
  PasteFromClipboard(buffer.data(), buffer.size());
  const std::string copied(buffer.data());
  // The string was built up to the first NUL, so this also shows that blank cells were not copied
  // as NUL. It must hold before the rows are cut out by fixed offsets below.
  ASSERT_EQ(copied.size(), static_cast<size_t>(ScreenRows * (ScreenColumns + 2)));
  for (int row = 0; row < ScreenRows; ++row) {
    const std::string line =
        copied.substr(static_cast<size_t>(row) * static_cast<size_t>(ScreenColumns + 2),
                      static_cast<size_t>(ScreenColumns) + 2);
    EXPECT_EQ(line.substr(ScreenColumns), "\r\n") << "row " << row + 1;
  }
  EXPECT_EQ(copied.substr(0, 30), "FOLIANTE - impressao formatada");
  // Eight rows of 82 characters lie before row 9, the one filled with x.
  EXPECT_EQ(copied.substr(8 * (ScreenColumns + 2), ScreenColumns), std::string(ScreenColumns, 'x'));
}

TEST_F(ScreenReviewTest, SearchFindsTextAfterThePositionAndKeepsIt) {
  // The position starts on the u or m of the first "um" at row 6, column 2, and the hit is at
  // column 14, so the word already under the position is passed over.
  const Key kF5 = F(5), kCtrlF5 = Vk(platform::kVkF1 + 4, kModCtrl);
  // "um" again on its own line, after the position.
  EXPECT_EQ(Joined(Review(Script(kF5).Add("um").Add(kEnter).Add(kSayPosition), 2, 6)),
            "speak Qual texto|char u|char m|click|speak 6 14");
  // Only before the position: the search goes round the screen to it.
  EXPECT_EQ(Joined(Review(Script(kF5).Add("casa").Add(kEnter).Add(kSayPosition), 9, 4)),
            "speak Qual texto|char c|char a|char s|char a|click|speak 4 5");
  // The text is kept for Ctrl+F5, in a later review too.
  EXPECT_EQ(Joined(Review(Script(kCtrlF5).Add(kSayPosition), 1, 1)), "click|speak 4 5");
  // Case and accents do not count: "COPIAS" finds "Copias", "IMPRESSÃO"
  // finds "impressao".
  EXPECT_EQ(Joined(Review(Script(kF5).Add("COPIAS").Add(kEnter).Add(kSayPosition), 1, 1)),
            "speak Qual texto|char C|char O|char P|char I|char A|char S|click|speak 2 19");
  // The repeat finds "Copias" and no longer "casa": a new search replaces the kept text.
  EXPECT_EQ(Joined(Review(Script(kCtrlF5).Add(kSayPosition), 1, 1)), "click|speak 2 19");
  // The key is the single byte C3, while the trace writes that letter in UTF-8 as C3 83. The
  // search starts on row 3 and the word is on row 1, so it also has to go round the screen.
  EXPECT_EQ(
      Joined(Review(Script(kF5).Add("impress\xC3O").Add(kEnter).Add(kSayPosition), 1, 3)),
      "speak Qual texto|char i|char m|char p|char r|char e|char s|char s|char \xC3\x83|char O|"
      "click|speak 1 12");
  // Nowhere on the screen: two beeps and the words, unlike leaving.
  EXPECT_EQ(Joined(Review(Script(kF5).Add("zebra").Add(kEnter).Add(kSayPosition), 1, 1)),
            "speak Qual texto|char z|char e|char b|char r|char a|beep|beep|"
            "speak N\xC3\xA3o encontrado|speak 1 1");
}

// The prompts stand on the last row while they are answered, and the row
// comes back afterwards.
TEST_F(ScreenReviewTest, PromptsAreShownOnTheLastRow) {
  // Gives the last row something to lose; on a blank row the final comparison could not tell a
  // restored row from one merely cleared.
  MoveCursor(1, ScreenRows);
  ConsoleWrite("linha de baixo", 14);
  const std::string before = RowTrimmed(ScreenRows);
  std::vector<std::string> shown;
  // The probes sit in the middle of each answer, while the prompt is still up. F5 waits for Enter,
  // but F6 ends by itself at the fourth digit, so 05 needs no key after it.
  const Script keys = Script(F(5))
                          .Add("ca")
                          .Add(Probe([&] { shown.push_back(RowTrimmed(ScreenRows)); }))
                          .Add(kEnter)
                          .Add(kF6)
                          .Add("12")
                          .Add(Probe([&] { shown.push_back(RowTrimmed(ScreenRows)); }))
                          .Add("05");
  Review(keys, 1, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"Qual texto: ca", "Entre linha e coluna: 12"}));
  EXPECT_EQ(RowTrimmed(ScreenRows), before);
}

TEST_F(ScreenReviewTest, SearchTextIsEditedAsItIsTyped) {
  const Key kF5 = F(5);
  const std::vector<std::string> heard =
      Review(Script(kF5).Add("fimx").Add(kBackspace).Add(kEnter).Add(kSayPosition), 1, 1);
  const std::string all = Joined(heard);
  // The backspace plays a sound file whose path comes before "_DEL", so only what follows those
  // four characters is compared. After it comes the removed letter, and the search then finds
  // "fim" at row 7, column 1.
  const size_t del = all.find("_DEL");
  ASSERT_NE(del, std::string::npos) << all;
  EXPECT_EQ(all.substr(del + 4), ".wav|char x|click|speak 7 1") << all;
}

}  // namespace

namespace {

// A and ? say the review's keys, then the review goes on.
TEST_F(ScreenReviewTest, AOrQuestionMarkSaysTheKeys) {
  for (const char* key : {"a", "A", "?"}) {
    const std::vector<std::string> heard = Review(Script(key).Add(kSayPosition), 5, 4);
    // Must stop the test if it fails, since the lines below index two from the end. The expected
    // order is the heading, the keys, the line about A itself, then the position from Ctrl+K.
    ASSERT_GE(heard.size(), 3u) << key;
    EXPECT_EQ(heard.front(), "speak Teclas da revisão") << key;
    EXPECT_NE(std::find(heard.begin(), heard.end(), "speak Esc ou Control R volta à pergunta"),
              heard.end());
    EXPECT_EQ(heard[heard.size() - 2], "speak A diz estas teclas") << key;
    EXPECT_EQ(heard.back(), "speak 4 5") << "the position stays";
    DrainQueue();
  }
}

}  // namespace
