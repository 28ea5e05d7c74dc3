// SPDX-License-Identifier: GPL-3.0-or-later
// Line reading, trimming and integers for the front end's data files.
#include "ptfront/text_lines.h"

#include "platform/text.h"

namespace ptfront {

// Empty lines are kept, but a final line end adds no extra one: "a\r\n\r\nb\n" gives "a", "" and
// "b".
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  if (path.empty() || !platform::ReadWholeFile(path, bytes)) return false;
  const std::string text = platform::DecodeText(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = end + 1;
  }
  return true;
}

// The result is a view into the caller's text, which must outlive it. The unsigned casts keep
// accented CP1252 letters, negative where char is signed, from being cut as blanks.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool ParseInteger(std::string_view text, int& value) {
  const platform::ParsedInteger parsed = platform::ParseInteger(Trim(text));
  // Written even when the parse fails, so a caller with a default must restore it, as
  // ReadDurations does with 100.
  value = parsed.value;
  return parsed.whole;
}

}  // namespace ptfront
