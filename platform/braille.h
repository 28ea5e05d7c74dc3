// SPDX-License-Identifier: GPL-3.0-or-later
// Braille translation through liblouis: a run of CP1252 text with its
// emphasis becomes Braille cells by a translation table, words get their
// hyphenation points from a hyphenation dictionary, and cells go back to
// text (what tests check the translation against). A cell is one byte, the
// bits 0..7 its dots 1..8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Emphasis of one character, as the table's emphasis classes write it; a
// class the table does not have is left out.
using BrailleEmphasis = uint8_t;
constexpr BrailleEmphasis kBrailleItalic = 1;
constexpr BrailleEmphasis kBrailleUnderline = 2;
constexpr BrailleEmphasis kBrailleBold = 4;
constexpr BrailleEmphasis kBrailleSuperscript = 8;
constexpr BrailleEmphasis kBrailleSubscript = 16;

// Whether liblouis can compile the table (a name in its table path, a
// path, or a comma-separated list).
bool BrailleTableUsable(const std::string& table);

// The cells of `text` and, for every character i of it, the first cell that
// came of it (`first_cell[i]`, with `first_cell[text.size()]` = the number
// of cells): the cells of characters a..b-1 are first_cell[a]..
// first_cell[b]-1. `emphasis` holds one value per character or is empty.
// False when the table cannot be used.
struct BrailleText {
  std::string cells;
  std::vector<int> first_cell;
};
bool TranslateToBraille(const std::string& table, std::string_view text,
                        const std::vector<BrailleEmphasis>& emphasis, BrailleText& out);

// Where `word` (CP1252) may be divided at a line end: allowed[i] is true
// when a division may come before character i. Empty when the dictionary
// cannot be used or has nothing for the word.
std::vector<bool> BrailleHyphenation(const std::string& dictionary, std::string_view word);

// The text the table reads back from `cells` (CP1252; characters CP1252
// lacks become "?"). False when the table cannot be used.
bool TranslateFromBraille(const std::string& table, std::string_view cells, std::string& text);

// North American Braille ASCII of six-dot cells, the characters of a BRF
// file (dots 7 and 8 have no character there and are dropped), and back.
char CellToBrailleAscii(uint8_t cell);
std::string CellsToBrailleAscii(std::string_view cells);
// The cell of a Braille ASCII character; letters in either case. False for
// a character outside the 64 of the code.
bool BrailleAsciiToCell(char c, uint8_t& cell);

}  // namespace platform
