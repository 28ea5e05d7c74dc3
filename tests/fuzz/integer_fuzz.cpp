// Fuzz target for the integer converters: each against a plain reference
// over the same text, with values beyond int caught.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "speech/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Decimal text with an optional sign, as a whole: the reference for both.
bool Reference(const std::string& text, long long& value, size_t& used) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t first = i;
  value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > 1'000'000'000'000LL) return false;
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  used = i;
  return i > first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int converted = 0;
  const bool whole = ConvertInteger(text, converted);
  long long expected = 0;
  size_t used = 0;
  const bool digits = Reference(text, expected, used);
  const bool hex = text.find_first_of("$xX") != std::string::npos;
  // A whole decimal number inside int must convert to itself.
  if (!hex && digits && used == text.size() && expected >= INT32_MIN && expected <= INT32_MAX &&
      (!whole || converted != expected))
    std::abort();
  if (whole && !hex && (!digits || converted != expected)) std::abort();

  // The profile's own reader: the first line of the text as a value.
  const std::string line = text.substr(0, text.find_first_of("\r\n"));
  fuzzing::WriteFile(fuzzing::PrivateDirectory() + "/AUDIRA.INI", "[A]\nN=" + line + "\n");
  const int from_profile = platform::GetProfileInt("AUDIRA.INI", "A", "N", 7);
  const std::string stored = platform::GetProfileString("AUDIRA.INI", "A", "N", "");
  long long reference = 0;
  size_t reference_used = 0;
  if (stored.find_first_not_of(" \t") == 0 && Reference(stored, reference, reference_used) &&
      reference >= -2147483647LL && reference <= 2147483647LL && from_profile != reference)
    std::abort();
  return 0;
}
