// SPDX-License-Identifier: GPL-3.0-or-later
// The text rules shared by the engine adapters.
#include "engines/engine_text.h"

namespace {

// The cast keeps bytes from 0x80 up, such as accented letters, from comparing as negative and
// being trimmed as control characters.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
}

}  // namespace

std::string EngineTextTrimmed(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlankOrControl(text[first])) ++first;
  while (last > first && IsBlankOrControl(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

bool IsLoneDigit(std::string_view text) {
  return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

// The pieces are views into `text`, so the caller's string must outlive them.
std::vector<std::string_view> EngineTextPieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (text.size() > kEngineTextCapacity) {
    size_t cut = text.substr(0, kEngineTextCapacity).find_last_of(' ');
    // The blank stays with the left piece: one at index 63990 gives a piece of 63991. A blank at
    // index 0 counts as none.
    cut = cut == std::string_view::npos || cut == 0 ? kEngineTextCapacity : cut + 1;
    pieces.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  if (!text.empty()) pieces.push_back(text);
  return pieces;
}
