// SPDX-License-Identifier: GPL-3.0-or-later
// File-name input: the sort keys and the folding table, the name patterns,
// and ReadFileName with its list over a private directory of files, driven
// by scripted keys; the screen under the list is checked to come back.
#include "input/file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "console/screen.h"
#include "platform/text.h"
#include "tests/input/key_script.h"

using namespace keys;
namespace fs = std::filesystem;

namespace {

TEST(FileSortKeyTest, LettersAreCapitalAndAccentsFolded) {
  struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"relatorio.txt", "RELATORIO.TXT"},
      {"A\xE7\xE3o", "ACAO"},                  // Ação
      {"\xC9poca \xFAltima", "EPOCA ULTIMA"},  // Época última
      {"\xD1o\xF1o", "NONO"},                  // Ñoño
      {"\xC6on \xE6", "\x91ON \x91"},          // Æ and æ sort as one letter
      {"\xD7\xF7", "XX"},                      // × and ÷
      {"\xDD\xFD", "YY"},                      //
      {"\xDF\xFF\xA9", "\xFE\xFE\xFE"},        // ß ÿ © after every letter
      {"\x80\x8A\x9A",
       "C"
       "E"
       "U"},  // the upper half's own letters
      {"Zz_9", "ZZ_9"},
  };
  for (auto& c : cases) EXPECT_EQ(FileSortKey(c.name), c.key) << c.name;
}

TEST(FileSortKeyTest, FoldingTableCoversEveryUpperCode) {
  const std::string folded = "ACEINOUXY\x91";
  int per_letter[256] = {};
  for (int code = 128; code < 256; ++code) {
    const std::string key = FileSortKey(std::string(1, static_cast<char>(code)));
    ASSERT_EQ(key.size(), 1u);
    const char k = key[0];
    EXPECT_TRUE(folded.find(k) != std::string::npos || k == '\xFE') << code;
    ++per_letter[static_cast<unsigned char>(k)];
  }
  EXPECT_EQ(per_letter['A'], 19);
  EXPECT_EQ(per_letter['C'], 4);
  EXPECT_EQ(per_letter['E'], 13);
  EXPECT_EQ(per_letter['I'], 12);
  EXPECT_EQ(per_letter['N'], 4);
  EXPECT_EQ(per_letter['O'], 15);
  EXPECT_EQ(per_letter['U'], 13);
  EXPECT_EQ(per_letter['X'], 2);
  EXPECT_EQ(per_letter['Y'], 3);
  EXPECT_EQ(per_letter[0x91], 2);
}

TEST(FilePatternTest, WindowsStyleWildcards) {
  struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"relatorio.txt", "rel*.*", true},
      {"relatorio", "rel*.*", true},  // no extension is an empty one
      {"RELATORIO.TXT", "rel*.*", true},
      {"arelatorio.txt", "rel*.*", false},
      {"a.txt", "*.txt*", true},
      {"a.txtx", "*.txt*", true},
      {"atxt", "*.txt*", false},
      {"qualquer", "**.*", true},
      {"qual.quer", "**.*", true},
      {"a\xE7\xE3o.txt", "A\xC7*.*", true},  // ação, with capital accented letters
      {"abc", "a?c*.*", true},
      {"ac", "a?c*.*", false},
      {"nota.txt", "nota.txt*", true},
      {"nota.txt.bak", "nota.txt*", true},
      {"notas.txt", "nota.txt*", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

class FileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TracePath();
    start_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("foliante-files-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    for (const char* name : {"relatorio.txt", "Receita.txt", "resumo", "carta.txt", "zebra.txt",
                             "zumbi.txt", ".oculto.txt", "sub/documento.txt", "sub/dados.csv"})
      std::ofstream(dir_ / name) << "texto\n";
    fs::create_directories(dir_ / "relatorios");  // a directory is never listed
    fs::current_path(dir_);
    ClearScreen();
    DrainQueue();
    // What the list covers: a prompt on row 3 and coloured lines below.
    for (int row = 4; row <= 14; ++row) {
      MoveCursor(1, row);
      SetTextColour(static_cast<uint8_t>(row % 8));
      StdOutWrite("linha de baixo " + std::to_string(row) + " com texto que vai longe");
    }
    SetTextColour(15);
    MoveCursor(1, 3);
    StdOutWrite("Digite o nome do arquivo a imprimir: ");
    for (int row = 1; row <= ScreenRows; ++row) {
      before_chars_.push_back(Row(row));
      std::string attrs;
      for (int c = 1; c <= ScreenColumns; ++c) attrs += static_cast<char>(ScreenAttr(c, row));
      before_attrs_.push_back(attrs);
    }
    before_attribute_ = TextAttribute();
  }
  void TearDown() override {
    EXPECT_EQ(KeysLeft(), 0u) << "the input ended before the script did";
    DrainQueue();
    fs::current_path(start_);
    fs::remove_all(dir_);
  }

  std::string Read(const Script& keys, std::vector<std::string>* trace = nullptr) {
    const size_t mark = TraceMark();
    TypeLazily(keys);
    std::string name = ReadFileName(10);
    if (trace) *trace = TraceSince(mark);
    return name;
  }

  // Rows 3 to 12 from column 38 are the list.
  void ExpectScreenRestored(int from_row = 4) {
    for (int row = from_row; row <= ScreenRows; ++row) {
      EXPECT_EQ(Row(row), before_chars_[static_cast<size_t>(row - 1)]) << "row " << row;
      for (int c = 1; c <= ScreenColumns; ++c)
        ASSERT_EQ(ScreenAttr(c, row), static_cast<uint8_t>(before_attrs_[row - 1][c - 1]))
            << "row " << row << " column " << c;
    }
    EXPECT_EQ(TextAttribute(), before_attribute_);
    EXPECT_EQ(fs::current_path(), dir_) << "the current directory is restored";
  }

  static std::vector<std::string> Spoken(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    for (const std::string& l : trace)
      if (l.rfind("speak ", 0) == 0) out.push_back(l.substr(6));
    return out;
  }

  fs::path start_, dir_;
  std::vector<std::string> before_chars_, before_attrs_;
  uint8_t before_attribute_ = 0;
};

constexpr int kListColumn = 38;  // where the answer begins, after the prompt

TEST_F(FileNameTest, TabListsTheMatchingFilesAndEnterPicksOne) {
  std::vector<std::string> trace;
  const std::string name = Read(
      Script("re") + Script(kTab) + Script(Probe([this] {
        EXPECT_EQ(Row(3).substr(kListColumn - 1), " Receita.txt" + std::string(31, ' '));
        EXPECT_EQ(RowTrimmed(4).substr(kListColumn - 1), " relatorio.txt");
        EXPECT_EQ(RowTrimmed(5).substr(kListColumn - 1), " resumo");
        EXPECT_EQ(ScreenAttr(kListColumn, 3), 6 * 16 + 14) << "the entry read out";
        EXPECT_EQ(ScreenAttr(80, 4), 6 * 16 + 15) << "the list reaches column 80";
        EXPECT_EQ(Row(6), before_chars_[5]) << "rows below the last entry keep the screen";
      })) +
          Script(kDown) + Script(Probe([] {
            EXPECT_EQ(ScreenAttr(kListColumn, 3), 6 * 16 + 15) << "only the current entry shows";
            EXPECT_EQ(ScreenAttr(kListColumn, 4), 6 * 16 + 14);
          })) +
          Script(kEnter),
      &trace);
  EXPECT_EQ(name, "relatorio.txt");
  // Read out in the list, then said once more when chosen, and shown where
  // the typed beginning was.
  EXPECT_EQ(Spoken(trace),
            (std::vector<std::string>{"Receita.txt", "relatorio.txt", "relatorio.txt"}));
  ExpectScreenRestored();
  EXPECT_EQ(RowTrimmed(3).substr(kListColumn - 1), "relatorio.txt");
  EXPECT_EQ(CursorColumn(), kListColumn + 13);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(FileNameTest, EnterOnATypedNameReturnsItAtOnce) {
  struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"carta.txt", "carta.txt"},
      {"  nao-existe.txt", "nao-existe.txt"},
      {"sub", "sub/"},  // a directory comes back with its separator
      {"sub/dados.csv", "sub/dados.csv"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::string> trace;
    EXPECT_EQ(Read(Script(c.typed) + Script(kEnter), &trace), c.name);
    EXPECT_TRUE(Spoken(trace).empty()) << "no list was read out";
  }
  EXPECT_EQ(Read(Script(kEnter)), "");
  EXPECT_EQ(Read(Script("carta") + Script(kEsc)), "");
}

TEST_F(FileNameTest, EscInTheListGivesUpAndTabAsksAgain) {
  EXPECT_EQ(Read(Script("z") + Script(kTab) + Script(kEsc)), "");
  ExpectScreenRestored();
  EXPECT_EQ(Read(Script("sub/") + Script(kTab) + Script(kEsc)), "")
      << "Esc gives up also when a directory was typed";

  std::vector<std::string> trace;
  EXPECT_EQ(Read(Script("z") + Script(kTab) + Script(kTab) + Script("carta.txt") + Script(kEnter),
                 &trace),
            "carta.txt");
  int clicks = 0;
  for (const std::string& l : trace) clicks += l == "click";
  EXPECT_EQ(clicks, 2);
  ExpectScreenRestored();
}

TEST_F(FileNameTest, AStarTypedListsWithEnter) {
  std::vector<std::string> trace;
  EXPECT_EQ(Read(Script("*") + Script(kEnter) + Script(kEnd) + Script(kEnter), &trace),
            "zumbi.txt");
  const std::vector<std::string> spoken = Spoken(trace);
  ASSERT_EQ(spoken.size(), 3u);
  EXPECT_EQ(spoken[0], "carta.txt") << "sorted regardless of case; hidden files left out";
  EXPECT_EQ(spoken[2], "zumbi.txt") << "the chosen name said";
  EXPECT_EQ(fs::current_path(), dir_);
}

// A mask that matches nothing keeps the question, with the warning tone and
// the name as typed; it ends only when the user gives up or names a file.
TEST_F(FileNameTest, NothingToListStaysInTheQuestion) {
  struct Case {
    Script keys;
    std::string name;
  } cases[] = {
      {Script("*.csv") + Script(kEnter) + Script(kEsc), ""},
      {Script("xyz") + Script(F(2)) + Script(kEnd) + Script("\b\b\bcarta.txt") + Script(kEnter),
       "carta.txt"},
      {Script("nada/x") + Script(kTab) + Script(kEsc), ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> trace;
    EXPECT_EQ(Read(c.keys, &trace), c.name);
    int beeps = 0;
    for (const std::string& l : trace) beeps += l == "beep";
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(fs::current_path(), dir_);
  }
}

// The search letter is compared as the sort keys compare: without accents
// and case.
TEST_F(FileNameTest, SearchLetterIgnoresAccentsAndCase) {
  std::ofstream(dir_ / "\xC3\x93timo.txt") << "x";  // Ótimo.txt on disk
  std::vector<std::string> trace;
  EXPECT_EQ(
      Read(Script("*") + Script(kEnter) + Script(F(5)) + Script("o") + Script(kEnter), &trace),
      "\xD3timo.txt");
  EXPECT_EQ(Spoken(trace).back(), "\xC3\x93timo.txt");
}

TEST_F(FileNameTest, ADirectoryPartListsThereAndReturnsTheFullPath) {
  EXPECT_EQ(Read(Script("sub/d") + Script(kTab) + Script(kDown) + Script(kEnter)),
            (dir_ / "sub" / "documento.txt").string());
  ExpectScreenRestored();
  TypeLazily(Script(kEnter));
  EXPECT_EQ(ChooseFile(kListColumn, 3, 80, 12, "c"), "carta.txt")
      << "a file of the current directory comes back bare";
  EXPECT_EQ(Read(Script(dir_.string() + "/c") + Script(kTab) + Script(kEnter)),
            dir_.string() + "/carta.txt")
      << "the typed directory stays in front of the name";
  // A folder that cannot be listed keeps the question (with the warning
  // tone), until the user gives up.
  EXPECT_EQ(Read(Script("naoexiste/") + Script(kTab) + Script(kEsc)), "");
  EXPECT_EQ(Read(Script("carta.txt/x") + Script(kTab) + Script(kEsc)), "")
      << "a file is not a directory";
  EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(FileNameTest, MovingPastTheEndsBeeps) {
  std::vector<std::string> trace;
  EXPECT_EQ(Read(Script("z") + Script(kTab) + Script(kUp) + Script(kEnter), &trace), "")
      << "Enter outside the list chooses nothing";
  int beeps = 0;
  for (const std::string& l : trace) beeps += l == "beep";
  EXPECT_EQ(beeps, 2) << "on leaving the list and on Enter outside it";
  EXPECT_EQ(CursorColumn(), kListColumn);

  // Two steps past the end, one back: the last entry again.
  EXPECT_EQ(Read(Script("z") + Script(kTab) + Script(kDown) + Script(kDown) + Script(kDown) +
                 Script(kUp) + Script(kEnter)),
            "zumbi.txt");
}

TEST_F(FileNameTest, SearchMarkAndSpell) {
  std::vector<std::string> trace;
  const Key f5 = F(5), ctrl_f5 = F(5, kModCtrl);
  EXPECT_EQ(
      Read(Script("*") + Script(kEnter) + Script(f5) + Script("z") + Script(ctrl_f5) + Script(" ") +
               Script(Probe([] { EXPECT_EQ(ScreenAttr(kListColumn, 3 + 5), 6 * 16 + 14); })) +
               Script(kUp) + Script(Probe([] {
                 EXPECT_EQ(ScreenAttr(kListColumn, 3 + 5), 6 * 16 + 2) << "a marked entry is green";
               })) +
               Script(kRight) + Script(kEnter),
           &trace),
      "zebra.txt")
      << "marking does not change the result";
  const std::vector<std::string> spoken = Spoken(trace);
  EXPECT_EQ(spoken, (std::vector<std::string>{"carta.txt", "zebra.txt", "zumbi.txt", "zumbi.txt",
                                              "zebra.txt", "zebra.txt"}));
  // Spelling is an unbroken run of character sounds; speaking a name may
  // sound a lone "." of its own, so look for the run, not for every char.
  std::vector<std::string> runs(1);
  for (const std::string& l : trace) {
    if (l.rfind("char ", 0) == 0) {
      runs.back() += l.substr(5);
    } else if (!runs.back().empty()) {
      runs.emplace_back();
    }
  }
  EXPECT_NE(std::find(runs.begin(), runs.end(), "zebra.txt"), runs.end())
      << "Right spells the name";
  int beeps = 0;
  for (const std::string& l : trace) beeps += l == "beep";
  EXPECT_EQ(beeps, 1) << "a marked entry is read out after a warning tone";
}

TEST_F(FileNameTest, NamesInUtf8WithAccents) {
  std::ofstream(dir_ / "a\xC3\xA7\xC3\xA3o.txt") << "x";  // ação.txt on disk
  std::vector<std::string> trace;
  const std::string name = Read(Script("a") + Script(kTab) + Script(kEnter), &trace);
  EXPECT_EQ(name, "a\xE7\xE3o.txt");
  EXPECT_TRUE(fs::exists(platform::Cp1252ToUtf8(name)));
  EXPECT_EQ(Spoken(trace).at(0), "a\xC3\xA7\xC3\xA3o.txt");
}

// A Linux name may hold control characters; drawn as they are, a line end
// or a carriage return would write outside the list, where the screen is not
// restored, and a backspace would wipe part of the row. They show as "?"
// while the name still opens the file.
TEST_F(FileNameTest, ControlCharactersInNamesStayInTheirRow) {
  for (const char* name : {"linha\nnova.txt", "volta\rao.txt", "apaga\bum.txt", "toca\a.txt"})
    std::ofstream(dir_ / name) << "x";
  const std::string name =
      Read(Script("*") + Script(kEnter) + Script(Probe([this] {
             const char* rows[] = {
                 " apaga?um.txt", " carta.txt", " linha?nova.txt", " Receita.txt", " relatorio.txt",
                 " resumo",       " toca?.txt", " volta?ao.txt",   " zebra.txt",   " zumbi.txt"};
             for (int i = 0; i < 10; ++i) {
               const int row = 3 + i;
               EXPECT_EQ(RowTrimmed(row).substr(kListColumn - 1), rows[i]) << "row " << row;
               EXPECT_EQ(Row(row).substr(0, kListColumn - 1),
                         before_chars_[static_cast<size_t>(row - 1)].substr(0, kListColumn - 1))
                   << "left of the list, row " << row;
             }
           })) +
           Script(kDown) + Script(kDown) + Script(kEnter));
  EXPECT_EQ(name, "linha?nova.txt");
  EXPECT_EQ(FileNameOnDisk(name), "linha\nnova.txt");
  ExpectScreenRestored();
  EXPECT_EQ(RowTrimmed(3).substr(kListColumn - 1), "linha?nova.txt");
}

TEST_F(FileNameTest, ALongListScrollsAndStaysOnTheScreen) {
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    std::ofstream(dir_ / name);
  }
  const std::string screen_top = Row(1);
  // The prompt near the bottom: the list is cut at row 25 and column 79.
  MoveCursor(1, 20);
  StdOutWrite("Arquivo: ");
  const uint8_t corner = ScreenChar(80, 25);
  const Script keys = Script("f") + Script(kTab) + Script(Vk(platform::kVkNext)) + Script(Probe([] {
                        EXPECT_EQ(RowTrimmed(20).substr(9), " f00005.txt")
                            << "six rows fit: the eleventh entry is on the last one";
                        EXPECT_EQ(RowTrimmed(25).substr(9), " f00010.txt");
                      })) +
                      Script(kEnd) + Script(Probe([&] {
                        EXPECT_EQ(RowTrimmed(25).substr(9), " f09999.txt");
                        EXPECT_EQ(ScreenChar(80, 25), corner)
                            << "the bottom-right cell is never written";
                        EXPECT_EQ(Row(1), screen_top) << "the screen did not scroll";
                      })) +
                      Script(kEnter);
  TypeLazily(keys);
  EXPECT_EQ(ReadFileName(10), "f09999.txt");
}

}  // namespace
