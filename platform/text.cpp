// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 1252 <-> UTF-8, the encoding rule for the files we read, and the
// small text helpers every layer shares: capitals, trimming and integers.
// Stands on nothing but the standard library.
#include "platform/text.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace platform {
namespace {

// 0x80..0x9F; the undefined bytes keep their C1 code points.
constexpr std::array<char32_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Takes the shortest form that holds cp, one to four bytes, with six bits in each byte after the
// first: 0x20AC becomes E2 82 AC. It does not check cp, so a surrogate would be written as it
// stands.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one sequence at text[i]; returns its length, or 0 when it is
// malformed (overlong forms, surrogates and values past U+10FFFF included).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  // The caller must pass i below text.size(), as this byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  // The smallest value that needs len bytes. C0 80 decodes to 0, below 0x80, and is refused at the
  // end as overlong.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    // A continuation byte with no lead (0x80..0xBF) or a byte from 0xF8 up.
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, and the loop below relies on
  // this to stay in bounds.
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    // cp already holds part of a value here, so callers must look at the returned length before
    // they use it.
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

// Outside 0x80..0x9F the byte is its own code point; inside, 0x80 takes entry 0 and gives 0x20AC.
char32_t Cp1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighTable[byte - 0x80];
  return byte;
}

namespace {

// The text may be longer than one character, or empty for a code point that is simply to vanish.
struct LookAlike {
  char32_t cp;
  std::string_view text;  // CP1252
};
// Sorted by code point.
constexpr LookAlike kLookAlikes[] = {
    {0x2002, " "},    {0x2003, " "},    {0x2004, " "},    {0x2005, " "},    {0x2006, " "},
    {0x2007, " "},    {0x2008, " "},    {0x2009, " "},    {0x200A, " "},    {0x200B, ""},
    {0x200C, ""},     {0x200D, ""},     {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},
    {0x2015, "\x97"}, {0x2023, "\x95"}, {0x2024, "."},    {0x2027, "\xB7"}, {0x202F, " "},
    {0x2032, "'"},    {0x2033, "\""},   {0x2044, "/"},    {0x2060, ""},     {0x2192, "->"},
    {0x21D2, "=>"},   {0x2212, "-"},    {0x2215, "/"},    {0x2217, "*"},    {0x2219, "\x95"},
    {0x2223, "|"},    {0x223C, "~"},    {0x2248, "~"},    {0x2260, "=/="},  {0x2265, ">="},
    {0x2500, "-"},    {0x2502, "|"},    {0x25AA, "\x95"}, {0x25CF, "\x95"}, {0x25E6, "\x95"},
    {0xFB00, "ff"},   {0xFB01, "fi"},   {0xFB02, "fl"},   {0xFB03, "ffi"},  {0xFB04, "ffl"},
    {0xFEFF, ""},
};
// Cp1252LookAlike searches by halves and would miss entries that are out of order, so a misplaced
// one stops the build.
static_assert(std::is_sorted(std::begin(kLookAlikes), std::end(kLookAlikes),
                             [](const LookAlike& a, const LookAlike& b) { return a.cp < b.cp; }));

}  // namespace

// An empty stand_in with a true result is a hit that means "write nothing". On false stand_in is
// left untouched. The view points at constants, so it stays valid.
bool Cp1252LookAlike(char32_t cp, std::string_view& stand_in) {
  const auto* end = std::end(kLookAlikes);
  const auto* at = std::lower_bound(std::begin(kLookAlikes), end, cp,
                                    [](const LookAlike& a, char32_t c) { return a.cp < c; });
  // The search gives the first entry not below cp, which may be a neighbour: 0x2013 lands on
  // 0x2015 and must be refused.
  if (at == end || at->cp != cp) return false;
  stand_in = at->text;
  return true;
}

// '?' comes back both for a real question mark and for a code point with no byte, so a caller that
// cares must compare cp with '?' itself, as DecodeText does.
unsigned char CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (size_t i = 0; i < kHighTable.size(); ++i) {
    if (kHighTable[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}

// Each turn copies the ASCII run that starts at `at`, then converts the one high byte that ended
// it.
void AppendCp1252AsUtf8(std::string& out, std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    // Runs of ASCII, most of any text, are found eight bytes at a time and
    // go across whole.
    const char* run = at;
    for (uint64_t word; end - run >= 8; run += 8) {
      std::memcpy(&word, run, 8);
      // Tests the top bit of all eight bytes at once, whatever the byte order. It only tells that
      // a high byte is among them; the byte loop below finds which, and also covers a tail shorter
      // than eight.
      if (word & 0x8080808080808080ULL) break;
    }
    while (run < end && static_cast<unsigned char>(*run) < 0x80) ++run;
    out.append(at, static_cast<size_t>(run - at));
    if (run == end) break;
    AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(*run)));
    at = run + 1;
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  AppendCp1252AsUtf8(out, text);
  return out;
}

// Writes one byte for each decoded sequence and one '?' for each malformed byte, so the result is
// never longer than the input. DecodeUtf8Key relies on this: a multi-byte input that does not give
// exactly one byte was malformed.
std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    const size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      out += '?';
      ++i;
    } else {
      out += static_cast<char>(CodePointToCp1252(cp));
      i += len;
    }
  }
  return out;
}

// One malformed sequence settles it as false. Plain ASCII and empty input are false too, since
// nothing in them tells UTF-8 from CP1252.
bool IsUtf8Text(std::string_view bytes) {
  bool multi = false;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) return false;
    multi = true;
    i += len;
  }
  return multi;
}

// Goes over the bytes twice: first to count well-formed sequences against stray bytes, then, if
// UTF-8 wins, to convert.
std::string DecodeText(std::string_view bytes) {
  size_t well_formed = 0, stray = 0;
  char32_t cp;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
    } else if (const size_t len = DecodeUtf8(bytes, i, cp); len == 0) {
      ++stray, ++i;
    } else {
      ++well_formed, i += len;
    }
  }
  // A tie, and so pure ASCII at 0 to 0, returns the bytes unchanged. A lone E9 counts 0 to 1 and
  // stays CP1252.
  if (well_formed <= stray) return std::string(bytes);
  // The mark counted as a well-formed sequence above, so ASCII text behind one does get here.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) {
      out += bytes[i++];  // a stray byte is its CP1252 character
      continue;
    }
    i += len;
    const unsigned char byte = CodePointToCp1252(cp);
    std::string_view look;
    // Only a '?' that stands for a missing character is looked up: U+2192 becomes "->", while a
    // typed '?' or a code point without a look-alike stays '?'.
    if (byte == '?' && cp != '?' && Cp1252LookAlike(cp, look))
      out += look;
    else
      out += static_cast<char>(byte);
  }
  return out;
}

// When the file cannot be opened, bytes keeps its old content; when a read fails midway, it holds
// what was read so far.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  struct stat st;
  // Directories are refused here because on some systems fopen succeeds on one and only the read
  // fails.
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  // fread gives 0 at the end and on an error alike, so the stream is asked which it was before it
  // is closed.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

unsigned char AsciiUpper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

unsigned char AsciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

unsigned char Cp1252Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // 247 is the division sign, which has no capital. 223, the sharp s, lies below the range and
  // stays as it is.
  if (c >= 224 && c <= 254 && c != 247) return static_cast<unsigned char>(c - 32);
  if (c == 154 || c == 156 || c == 158) return static_cast<unsigned char>(c - 16);
  // The capital of 255 lies in the 0x80..0x9F block, so no fixed offset reaches it.
  if (c == 255) return 159;
  return c;
}

// Undoes Cp1252Upper pair by pair; 215, the multiplication sign, is left out as 247 is there.
unsigned char Cp1252Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 192 && c <= 222 && c != 215) return static_cast<unsigned char>(c + 32);
  if (c == 138 || c == 140 || c == 142) return static_cast<unsigned char>(c + 16);
  if (c == 159) return 255;
  return c;
}

bool IsAsciiDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiVowel(unsigned char c) {
  switch (AsciiUpper(c)) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
      return true;
    default:
      return false;
  }
}

bool IsAsciiConsonant(unsigned char c) {
  return IsAsciiLetter(c) && !IsAsciiVowel(c);
}

bool IsAsciiLetterOrHigh(unsigned char c) {
  return IsAsciiLetter(c) || c >= 128;
}

bool IsCp1252Letter(unsigned char c) {
  if (IsAsciiLetter(c)) return true;
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

namespace {

// The capitals of the accented letters of each set; the small letters are
// 0x20 above them.
constexpr std::string_view kPortugueseAccented =
    "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCD\xD1\xD3\xD4\xD5\xDA";
constexpr std::string_view kMoreAccentedVowels = "\xCC\xD9\xDC";

// Folds small letters onto the capitals first: E7 becomes C7. F7 and FF fold to D7 and DF, which
// are in none of the sets used here.
bool AccentedIn(std::string_view capitals, unsigned char c) {
  if (c >= 0xE0) c = static_cast<unsigned char>(c - 0x20);
  return c >= 0xC0 && capitals.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool IsPortugueseLetter(unsigned char c) {
  return IsAsciiLetter(c) || AccentedIn(kPortugueseAccented, c);
}

bool IsPortugueseOrSpanishLetter(unsigned char c) {
  return IsPortugueseLetter(c) || AccentedIn(kMoreAccentedVowels, c);
}

bool IsPortugueseOrSpanishConsonant(unsigned char c) {
  return IsAsciiConsonant(c) || AccentedIn("\xC7\xD1", c);
}

// What is left of the letters once the consonants are taken out: E3 folds to C3, a letter that is
// neither C7 nor D1, so it is a vowel.
bool IsPortugueseOrSpanishVowel(unsigned char c) {
  return IsPortugueseOrSpanishLetter(c) && !IsPortugueseOrSpanishConsonant(c);
}

std::string Cp1252UpperText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(Cp1252Upper(static_cast<unsigned char>(ch)));
  return out;
}

std::string Cp1252LowerText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(Cp1252Lower(static_cast<unsigned char>(ch)));
  return out;
}

// The result is a view into text and lives only as long as the characters behind it.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Reads blanks, a sign, a base prefix and digits, in that order, so "-$10" is -16. Without digits
// the value is 0 and whole is false.
ParsedInteger ParseInteger(std::string_view text, IntegerRules rules) {
  size_t i = 0;
  if (rules.leading_blanks)
    while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (rules.hexadecimal && i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (rules.hexadecimal && i + 1 < text.size() && text[i] == '0' &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // The magnitude is kept within one past INT_MAX, which is -INT_MIN.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  const size_t first_digit = i;
  long long n = 0;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    // n is at most 2^31 before this step, so even times 16 it fits a long long.
    const long long next = n * base + digit;
    if (next > limit) {
      // Without saturate the digit that would overflow ends the number: "2147483648" gives
      // 214748364 and whole is false. With it, the value stays at the limit and the remaining
      // digits are still consumed, so whole can be true.
      if (!rules.saturate) break;
      n = limit;
    } else {
      n = next;
    }
  }
  ParsedInteger result;
  // Negated while still a long long, so that INT_MIN can be reached.
  result.value = static_cast<int>(negative ? -n : n);
  result.whole = i > first_digit && i == text.size();
  return result;
}

// Stops at whichever limit comes first and never splits a character. With 3 octets, "a", the euro
// sign and "b" give just "a": the euro sign needs three more, and the loop ends there instead of
// trying "b".
std::string Utf8Prefix(std::string_view cp1252, size_t chars, size_t octets) {
  std::string out;
  for (size_t i = 0; i < cp1252.size() && i < chars; ++i) {
    const std::string c = Cp1252ToUtf8(cp1252.substr(i, 1));
    if (out.size() + c.size() > octets) break;
    out += c;
  }
  return out;
}

}  // namespace platform
