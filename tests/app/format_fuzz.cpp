// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the formatter: text reader, format commands, line filling,
// pages and footnotes, over the page device with no printer behind it.
//
// The first 8 bytes of an input choose the settings (joining, justifying,
// hyphenating, columns, lines, spacing, font sizes, page range); the rest is
// the text. Every emitted piece is checked against what the page device
// accepts, and a run that does not end is caught by libFuzzer's timeout.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/format_run.h"
#include "app/input_file.h"
#include "app/page_device.h"
#include "app/print_settings.h"
#include "speech/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string g_text_path;

void CheckPiece(const EmitRecord& r) {
  if (r.piece.empty() || r.piece.size() > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = fuzzing::PrivateDirectory();
  fuzzing::WriteFile(dir + "/AUDIRA.INI", fuzzing::kQuietSettings);
  LoadSpeedSettings(3);
  g_text_path = dir + "/texto.txt";
  SetNullPrinter(true);
  if (!PrinterStart("fuzz")) std::abort();
  SetEmitObserver(CheckPiece);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  PrintSettings = fuzzing::SettingsFromBytes(data);
  RecomputeBottomY();

  if (FILE* f = std::fopen(g_text_path.c_str(), "wb")) {
    std::fwrite(data + 8, 1, size - 8, f);
    std::fclose(f);
  }
  if (!OpenInputFile(g_text_path)) std::abort();
  FormatRun();
  CloseInputFile();
  Emit("\f");
  return 0;
}
