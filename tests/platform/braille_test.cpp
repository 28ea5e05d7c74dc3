// SPDX-License-Identifier: GPL-3.0-or-later
// The liblouis wrapper against the real Portuguese tables: what it writes
// for a text, read back by the same table from Braille ASCII, gives the
// text again; emphasis, hyphenation points and the Braille ASCII code.
#include "platform/braille.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text.h"

namespace {

constexpr char kTable[] = "pt-pt-g1.utb";
constexpr char kDictionary[] = "pt-pt-g1.utb,hyph_pt_PT.dic";

std::string Cp(const char* utf8) {
  return platform::Utf8ToCp1252(utf8);
}

// Cells to a BRF line and back, as an embosser or a reader takes them.
std::string ThroughBrailleAscii(const std::string& cells) {
  const std::string ascii = platform::CellsToBrailleAscii(cells);
  std::string back;
  for (char c : ascii) {
    uint8_t cell = 0;
    EXPECT_TRUE(platform::BrailleAsciiToCell(c, cell)) << "not Braille ASCII: " << c;
    back.push_back(static_cast<char>(cell));
  }
  return back;
}

TEST(Braille, TheTableReadsBackWhatItWrote) {
  // Texts whose every sign the grade 1 table writes unambiguously (the code
  // itself writes "ss" and "§" alike, and a letter after digits without a
  // sign of its own, so such texts could not be told apart by anyone).
  const char* texts[] = {
      "Coração, pé, avô e têm às vezes",      // accents
      "São Paulo e ÚLTIMO Capítulo",          // capitals, a word all in capitals
      "em 1234 dias, 15 de 2024",             // numbers
      "Ele falou: sim! Não? (talvez); fim.",  // punctuation
      "Ação, lição, pão, mãe, Inês, órgão, fênix",
  };
  for (const char* utf8 : texts) {
    SCOPED_TRACE(utf8);
    const std::string text = Cp(utf8);
    platform::BrailleText braille;
    ASSERT_TRUE(platform::TranslateToBraille(kTable, text, {}, braille));
    std::string back;
    ASSERT_TRUE(platform::TranslateFromBraille(kTable, ThroughBrailleAscii(braille.cells), back));
    EXPECT_EQ(platform::Cp1252ToUtf8(back), utf8);
  }
}

// Every character's first cell, in order: the cells of a word are a range.
TEST(Braille, EachCharacterHasItsCells) {
  const std::string text = Cp("Ação 12 x");
  platform::BrailleText braille;
  ASSERT_TRUE(platform::TranslateToBraille(kTable, text, {}, braille));
  ASSERT_EQ(braille.first_cell.size(), text.size() + 1);
  EXPECT_EQ(braille.first_cell.back(), static_cast<int>(braille.cells.size()));
  for (size_t i = 1; i < braille.first_cell.size(); ++i)
    EXPECT_GE(braille.first_cell[i], braille.first_cell[i - 1]);
  // The capital sign belongs to "A": its cells begin with it (dots 4 6).
  EXPECT_EQ(braille.first_cell[0], 0);
  EXPECT_EQ(braille.cells[0], 0x28);
  EXPECT_EQ(braille.first_cell[1], 2);
  // The blanks are blank cells.
  EXPECT_EQ(braille.cells[static_cast<size_t>(braille.first_cell[4])], 0);
  // "12" begins with the number sign (dots 3 4 5 6).
  EXPECT_EQ(braille.cells[static_cast<size_t>(braille.first_cell[5])], 0x3C);
}

// The emphasis indicators stand once around an emphasised run (dots 3 5),
// and the table reads them back as emphasis: the text comes back with no
// character of its own for them.
TEST(Braille, EmphasisIsTheTablesAndReadsBack) {
  const std::string text = Cp("um dia muito feliz hoje");
  const struct {
    platform::BrailleEmphasis emphasis;
    const char* name;
  } cases[] = {
      {platform::kBrailleBold, "bold"},
      {platform::kBrailleItalic, "italic"},
      {platform::kBrailleUnderline, "underline"},
  };
  platform::BrailleText plain;
  ASSERT_TRUE(platform::TranslateToBraille(kTable, text, {}, plain));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "muito feliz", the blank between included.
    std::vector<platform::BrailleEmphasis> emphasis(text.size(), 0);
    for (size_t i = 7; i < 18; ++i) emphasis[i] = c.emphasis;
    platform::BrailleText braille;
    ASSERT_TRUE(platform::TranslateToBraille(kTable, text, emphasis, braille));
    EXPECT_EQ(braille.cells.size(), plain.cells.size() + 2);
    EXPECT_EQ(braille.cells[static_cast<size_t>(braille.first_cell[7])], 0x14);
    EXPECT_EQ(braille.cells[static_cast<size_t>(braille.first_cell[18]) - 1], 0x14);
    std::string back;
    ASSERT_TRUE(platform::TranslateFromBraille(kTable, ThroughBrailleAscii(braille.cells), back));
    EXPECT_EQ(back, text);
  }
}

// Superscript and subscript: the Portuguese table has no indicators for
// them, so they leave the cells as plain text.
TEST(Braille, EmphasisTheTableLacksLeavesThePlainCells) {
  const std::string text = Cp("x2 e H2O");
  platform::BrailleText plain, raised;
  ASSERT_TRUE(platform::TranslateToBraille(kTable, text, {}, plain));
  const std::vector<platform::BrailleEmphasis> up(text.size(), platform::kBrailleSuperscript);
  ASSERT_TRUE(platform::TranslateToBraille(kTable, text, up, raised));
  EXPECT_EQ(raised.cells, plain.cells);
}

TEST(Braille, HyphenationPoints) {
  const struct {
    const char* word;
    const char* points;  // "1" before a character where a division may come
  } cases[] = {
      {"impressora", "0010001010"},  // im-pres-so-ra
      {"formatada", "000101010"},    // for-ma-ta-da
      {"mar", "000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const std::vector<bool> allowed = platform::BrailleHyphenation(kDictionary, Cp(c.word));
    std::string points;
    for (bool a : allowed) points += a ? '1' : '0';
    EXPECT_EQ(points, c.points);
  }
  EXPECT_TRUE(platform::BrailleHyphenation("no-such-table.utb", "impressora").empty());
}

TEST(Braille, ATableThatCannotBeUsedFails) {
  EXPECT_TRUE(platform::BrailleTableUsable(kTable));
  EXPECT_FALSE(platform::BrailleTableUsable("no-such-table.utb"));
  EXPECT_FALSE(platform::BrailleTableUsable(""));
  platform::BrailleText braille;
  EXPECT_FALSE(platform::TranslateToBraille("no-such-table.utb", "texto", {}, braille));
  std::string back;
  EXPECT_FALSE(platform::TranslateFromBraille("no-such-table.utb", "\x01", back));
}

TEST(Braille, BrailleAsciiIsTheNorthAmericanCode) {
  const struct {
    uint8_t cell;
    char ascii;
  } cases[] = {
      {0x00, ' '}, {0x01, 'A'}, {0x03, 'B'}, {0x3C, '#'},  {0x3F, '='},
      {0x24, '-'}, {0x14, '9'}, {0x28, '.'}, {0x04, '\''}, {0x3E, ')'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::CellToBrailleAscii(c.cell), c.ascii) << int(c.cell);
    uint8_t back = 0xFF;
    EXPECT_TRUE(platform::BrailleAsciiToCell(c.ascii, back));
    EXPECT_EQ(back, c.cell);
  }
  // 64 cells, 64 different characters, all printable ASCII.
  std::set<char> seen;
  for (int cell = 0; cell < 64; ++cell) {
    const char c = platform::CellToBrailleAscii(static_cast<uint8_t>(cell));
    EXPECT_GE(c, ' ');
    EXPECT_LT(c, 127);
    seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 64u);
  // Dots 7 and 8 have no character: the six-dot cell stands.
  EXPECT_EQ(platform::CellToBrailleAscii(0xC1), 'A');
  uint8_t lower = 0;
  EXPECT_TRUE(platform::BrailleAsciiToCell('a', lower));
  EXPECT_EQ(lower, 0x01);
  uint8_t none = 0;
  EXPECT_FALSE(platform::BrailleAsciiToCell('~', none));
  EXPECT_FALSE(platform::BrailleAsciiToCell('\r', none));
}

}  // namespace
