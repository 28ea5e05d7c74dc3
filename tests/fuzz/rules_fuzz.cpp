// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the phonetic translation's readers: the input is split
// into a rules file and an exceptions file, both loaded, then a few texts
// (and a piece of the input itself) are translated.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "diphone/translate.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string dir = fuzzing::PrivateDirectory();
  fuzzing::WriteFile(dir + "/regras.rgr", input.ConsumeRandomLengthString(8192));
  fuzzing::WriteFile(dir + "/portug.exc", input.ConsumeRandomLengthString(8192));
  LoadRules(dir + "/regras.rgr");
  LoadExceptions(dir + "/portug.exc");
  for (const char* text : {"casa", "a\xE7\xE3o e cora\xE7\xE3o", "XYZ abc", "quero guerra"})
    TranslateText(text);
  TranslateText(input.ConsumeRemainingBytesAsString());
  FreeRules();
  return 0;
}
