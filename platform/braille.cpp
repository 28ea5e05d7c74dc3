// SPDX-License-Identifier: GPL-3.0-or-later
// The liblouis wrapper. Cells are asked for as dot patterns (dotsIO), so the
// table's own display characters never matter: the BRF characters come
// from the one Braille ASCII table below.
#include "platform/braille.h"

#include <liblouis/liblouis.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "platform/text.h"

namespace platform {
namespace {

// Bits 0..5 of a cell (dots 1..6) index the character of the cell.
constexpr std::string_view kBrailleAscii =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
constexpr widechar kDotsFlag = 0x8000;

// liblouis numbers the emphasis classes in the order a table declares them.
struct TableForms {
  std::array<formtype, 5> forms{};  // ours, bit by bit: italic .. subscript
};

const TableForms& FormsOf(const std::string& table) {
  static std::map<std::string, TableForms> cache;
  auto it = cache.find(table);
  if (it != cache.end()) return it->second;
  TableForms forms;
  static constexpr const char* kClasses[] = {"italic", "underline", "bold", "superscript",
                                             "subscript"};
  for (size_t i = 0; i < forms.forms.size(); ++i)
    forms.forms[i] = lou_getTypeformForEmphClass(table.c_str(), kClasses[i]);
  return cache.emplace(table, forms).first->second;
}

formtype ToTypeform(const TableForms& forms, BrailleEmphasis e) {
  formtype t = 0;
  for (size_t i = 0; i < forms.forms.size(); ++i)
    if (e & (1u << i)) t = static_cast<formtype>(t | forms.forms[i]);
  return t;
}

std::vector<widechar> Wide(std::string_view cp1252) {
  std::vector<widechar> wide(cp1252.size());
  for (size_t i = 0; i < cp1252.size(); ++i)
    wide[i] = Cp1252ToCodePoint(static_cast<unsigned char>(cp1252[i]));
  return wide;
}

}  // namespace

bool BrailleTableUsable(const std::string& table) {
  // liblouis reports a table it cannot find on standard error, over the
  // program's screen; the caller says it in its own words.
  static std::once_flag quiet;
  std::call_once(quiet, [] { lou_setLogLevel(LOU_LOG_OFF); });
  return !table.empty() && lou_getTable(table.c_str()) != nullptr;
}

bool TranslateToBraille(const std::string& table, std::string_view text,
                        const std::vector<BrailleEmphasis>& emphasis, BrailleText& out) {
  out.cells.clear();
  out.first_cell.assign(text.size() + 1, 0);
  if (!BrailleTableUsable(table)) return false;
  if (text.empty()) return true;
  const std::vector<widechar> in = Wide(text);
  std::vector<formtype> forms(in.size(), 0);
  if (!emphasis.empty()) {
    const TableForms& table_forms = FormsOf(table);
    for (size_t i = 0; i < in.size() && i < emphasis.size(); ++i)
      forms[i] = ToTypeform(table_forms, emphasis[i]);
  }
  // Grown until the whole text fits: a table may write several cells for a
  // character (an indicator, an accented capital).
  for (size_t room = in.size() * 4 + 16;; room *= 2) {
    std::vector<widechar> cells(room);
    std::vector<int> output_pos(in.size());
    // liblouis writes the output's emphasis back into it, as long as the
    // output.
    std::vector<formtype> typeform(std::max(room, in.size()), 0);
    std::copy(forms.begin(), forms.end(), typeform.begin());
    int in_length = static_cast<int>(in.size());
    int out_length = static_cast<int>(room);
    if (!lou_translate(table.c_str(), in.data(), &in_length, cells.data(), &out_length,
                       typeform.data(), nullptr, output_pos.data(), nullptr, nullptr, dotsIO))
      return false;
    if (in_length < static_cast<int>(in.size()) && room < in.size() * 64) continue;
    out.cells.reserve(static_cast<size_t>(out_length));
    for (int i = 0; i < out_length; ++i)
      out.cells.push_back(static_cast<char>(cells[static_cast<size_t>(i)] & 0xFF));
    for (size_t i = 0; i < in.size(); ++i)
      out.first_cell[i] = static_cast<int>(i) < in_length ? output_pos[i] : out_length;
    out.first_cell[in.size()] = out_length;
    // A contraction maps several characters to the cells of the first; the
    // positions are kept rising so that every run of characters has cells.
    for (size_t i = 1; i <= in.size(); ++i)
      if (out.first_cell[i] < out.first_cell[i - 1]) out.first_cell[i] = out.first_cell[i - 1];
    return true;
  }
}

std::vector<bool> BrailleHyphenation(const std::string& dictionary, std::string_view word) {
  if (word.size() < 2 || dictionary.empty() || !BrailleTableUsable(dictionary)) return {};
  const std::vector<widechar> in = Wide(word);
  std::vector<char> marks(in.size() + 1, '0');
  if (!lou_hyphenate(dictionary.c_str(), in.data(), static_cast<int>(in.size()), marks.data(), 0))
    return {};
  std::vector<bool> allowed(in.size(), false);
  for (size_t i = 1; i < in.size(); ++i) allowed[i] = marks[i] == '1';
  return allowed;
}

bool TranslateFromBraille(const std::string& table, std::string_view cells, std::string& text) {
  text.clear();
  if (!BrailleTableUsable(table)) return false;
  if (cells.empty()) return true;
  std::vector<widechar> in(cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    in[i] = static_cast<widechar>(kDotsFlag | static_cast<uint8_t>(cells[i]));
  const size_t room = cells.size() * 4 + 16;
  std::vector<widechar> out(room);
  int in_length = static_cast<int>(in.size());
  int out_length = static_cast<int>(room);
  if (!lou_backTranslateString(table.c_str(), in.data(), &in_length, out.data(), &out_length,
                               nullptr, nullptr, dotsIO))
    return false;
  for (int i = 0; i < out_length; ++i)
    text.push_back(
        static_cast<char>(CodePointToCp1252(static_cast<char32_t>(out[static_cast<size_t>(i)]))));
  return true;
}

char CellToBrailleAscii(uint8_t cell) {
  return kBrailleAscii[cell & 0x3F];
}

std::string CellsToBrailleAscii(std::string_view cells) {
  std::string ascii(cells.size(), ' ');
  for (size_t i = 0; i < cells.size(); ++i)
    ascii[i] = CellToBrailleAscii(static_cast<uint8_t>(cells[i]));
  return ascii;
}

bool BrailleAsciiToCell(char c, uint8_t& cell) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const size_t at = kBrailleAscii.find(c);
  if (at == std::string_view::npos) return false;
  cell = static_cast<uint8_t>(at);
  return true;
}

}  // namespace platform
