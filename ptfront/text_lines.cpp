// Line reading and the character classes shared by the front end's pieces.
#include "ptfront/text_lines.h"

#include <charconv>

#include "platform/text.h"

namespace ptfront {

// The list is cleared before the path is checked, so a failed read leaves it empty; an empty file
// also gives no lines but returns true.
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
    // Without the stop > start test, an empty first line would read before the text.
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    // Stepping past the newline keeps inner empty lines but adds none after a final one:
    // "a\n\nb\n" gives "a", "" and "b".
    start = end + 1;
  }
  return true;
}

// The casts matter where char is signed: accented bytes would be negative and be cut as blanks.
// The result points into the caller's text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // Lower-case accented codes lie 0x20 above their capitals: 0xE7 becomes 0xC7, while 0xF7 becomes
  // 0xD7 and is refused.
  if (c >= 0xE0) c = static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC7:
    case 0xC9:
    case 0xCA:
    case 0xCC:
    case 0xCD:
    case 0xD1:
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xD9:
    case 0xDA:
    case 0xDC:
      return true;
    default:
      return false;
  }
}

bool IsConsonant(unsigned char c) {
  const unsigned char u = platform::UpperCp1252(c);
  if (u >= 'A' && u <= 'Z') return u != 'A' && u != 'E' && u != 'I' && u != 'O' && u != 'U';
  return u == 0xC7 || u == 0xD1;
}

// The accented codes here are those of IsLetter without 0xC7 and 0xD1, which IsConsonant takes;
// keep the three lists in step.
bool IsVowel(unsigned char c) {
  const unsigned char u = platform::UpperCp1252(c);
  switch (u) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC9:
    case 0xCA:
    case 0xCC:
    case 0xCD:
    case 0xD3:
    case 0xD4:
    case 0xD5:
    case 0xD9:
    case 0xDA:
    case 0xDC:
      return true;
    default:
      return false;
  }
}

bool ParseInteger(std::string_view text, int& value) {
  text = Trim(text);
  // std::from_chars accepts a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Trailing characters fail the parse, yet "12a" has already stored 12 in value.
  return ec == std::errc() && ptr == end;
}

}  // namespace ptfront
