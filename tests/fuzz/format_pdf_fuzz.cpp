// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the formatter over the real page device: each input is
// one whole job on the PDF destination, the document written and then
// thrown away. The first 8 bytes choose the settings as in the layout-only
// target; the rest is the text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/format_run.h"
#include "app/input_file.h"
#include "app/page_device.h"
#include "app/print_settings.h"
#include "platform/profile.h"
#include "speech/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string g_text;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = fuzzing::PrivateDirectory();
  fuzzing::WriteFile(dir + "/AUDIRA.INI", fuzzing::kQuietSettings);
  platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "Arquivo PDF");
  setenv("CUPS_SERVER", (dir + "/nenhum.sock").c_str(), 1);
  LoadSpeedSettings(3);
  g_text = dir + "/texto.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  PrintSettingsRecord& s = PrintSettings;
  s = fuzzing::SettingsFromBytes(data);
  // A real document needs a footnote font it can make.
  s.FootnoteFontSize = 4 + data[6] % 20;
  s.Copies = 1 + data[7] / 128;
  fuzzing::WriteFile(g_text, data + 8, size - 8);
  if (!OpenInputFile(g_text)) std::abort();
  if (!PrinterStart(g_text)) std::abort();
  for (int copy = 1; copy <= s.Copies; ++copy) {
    if (copy > 1 && !ReopenInputFile()) std::abort();
    const bool finished = FormatRun();
    CloseInputFile();
    if (copy < s.Copies) Emit("\f");
    if (!finished) break;
  }
  if (!PrinterEnd()) std::abort();
  unlink((fuzzing::PrivateDirectory() + "/texto.pdf").c_str());
  return 0;
}
