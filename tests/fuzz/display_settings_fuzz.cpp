// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the display settings: TABCORES and the other VIDEO and
// BRAILLE values read from any text, with any work area. The result must
// stay within what the console can show.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/display_settings.h"
#include "platform/profile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string ini = "[VIDEO]\n";
  for (const char* key : {"TABCORES", "CORFUNDO", "CORLETRA", "AMPLIF", "LARGURALETRA",
                          "ALTURALETRA", "CANTOTELA", "CORESFIXAS", "LENTO", "FONTE"}) {
    std::string value = input.ConsumeRandomLengthString(80);
    for (char& c : value)
      if (c == '\n' || c == '\r') c = ' ';
    ini += std::string(key) + "=" + value + "\n";
  }
  ini += "[BRAILLE]\nMODO=" + input.ConsumeRandomLengthString(4) + "\n";
  fuzzing::WriteFile(fuzzing::PrivateDirectory() + "/AUDIRA.INI", ini);
  const int width = input.ConsumeIntegral<int>();
  const int height = input.ConsumeIntegral<int>();
  const DisplaySettingsRecord s = ReadDisplaySettings(width, height);
  for (uint8_t entry : s.ColourMap) (void)entry;
  if (s.CharHeight < 0 || s.CharWidth < 0) std::abort();
  if (s.Magnification > 7 || s.BrailleMode > 3) std::abort();
  return 0;
}
