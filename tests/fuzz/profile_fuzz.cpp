// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the profile reader and writer: any bytes as AUDIRA.INI.
// Reads must not fail; a write that succeeds must read back as written and
// keep every other entry's value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kSections[] = {"FOLIANTE", "A", "VIDEO", "[", ""};
const char* const kKeys[] = {"TamFonte", "K", "TABCORES", "=", ";x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string ini = fuzzing::PrivateDirectory() + "/AUDIRA.INI";
  fuzzing::WriteFile(ini, data, size);
  for (const char* section : kSections)
    for (const char* key : kKeys)
      platform::GetProfileString("AUDIRA.INI", section, key, "padrao", 1 + size % 300);
  const std::string other = platform::GetProfileString("AUDIRA.INI", "VIDEO", "TABCORES", "-");
  const std::string value = "v" + std::to_string(size);
  if (platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "TamFonte", value)) {
    if (platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "TamFonte", "") != value) std::abort();
    if (platform::GetProfileString("AUDIRA.INI", "VIDEO", "TABCORES", "-") != other) std::abort();
  }
  return 0;
}
