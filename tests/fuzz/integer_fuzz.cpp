// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the one integer reader, under every combination of its
// rules, against a reference written another way (the exact number in 128
// bits, then the rule applied); and for the profile's integer reading over
// the same text.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

platform::ParsedInteger Reference(const std::string& text, platform::IntegerRules rules) {
  size_t i = 0;
  if (rules.leading_blanks)
    i = text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                         : text.find_first_not_of(' ');
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int base = 10;
  if (rules.hexadecimal && text.compare(i, 1, "$") == 0) {
    base = 16;
    i += 1;
  } else if (rules.hexadecimal &&
             (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0)) {
    base = 16;
    i += 2;
  }
  auto digit = [base](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const __int128 limit = negative ? -static_cast<__int128>(INT_MIN) : INT_MAX;
  const size_t first = i;
  __int128 exact = 0;   // capped far above int
  __int128 prefix = 0;  // the longest run of digits that stays in range
  bool stopped = false;
  size_t end = i;
  for (; end < text.size() && digit(text[end]) >= 0; ++end) {
    exact = exact * base + digit(text[end]);
    if (exact > (static_cast<__int128>(1) << 80)) exact = static_cast<__int128>(1) << 80;
    if (!stopped && prefix * base + digit(text[end]) <= limit)
      prefix = prefix * base + digit(text[end]);
    else
      stopped = true;
  }
  platform::ParsedInteger r;
  const __int128 magnitude = rules.saturate ? (exact > limit ? limit : exact) : prefix;
  r.value = static_cast<int>(negative ? -magnitude : magnitude);
  const size_t used = rules.saturate || !stopped ? end : end;  // digits after a stop are not taken
  r.whole = end > first && used == text.size() && (rules.saturate || !stopped);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int bits = 0; bits < 8; ++bits) {
    const platform::IntegerRules rules{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    const platform::ParsedInteger got = platform::ParseInteger(text, rules);
    const platform::ParsedInteger want = Reference(text, rules);
    if (got.value != want.value || got.whole != want.whole) std::abort();
  }

  // The profile reads the first line of the text as a value, trimmed, and
  // gives the int nearest its leading number.
  const std::string line = text.substr(0, text.find_first_of("\r\n"));
  fuzzing::WriteFile(fuzzing::PrivateDirectory() + "/AUDIRA.INI", "[A]\nN=" + line + "\n");
  const std::string stored = platform::GetProfileString("AUDIRA.INI", "A", "N", "");
  const int from_profile = platform::GetProfileInt("AUDIRA.INI", "A", "N", 7);
  if (from_profile != Reference(stored, {.saturate = true}).value) std::abort();
  return 0;
}
