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

namespace {

std::string g_text_path;

void CheckPiece(const EmitRecord& r) {
  if (r.piece.empty() || r.piece.size() > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/foliante-fuzz-XXXXXX";
  const std::string dir = mkdtemp(templ) ? templ : "/tmp";
  setenv("HOME", dir.c_str(), 1);
  setenv("AUDIRA_SYSDIR", dir.c_str(), 1);
  setenv("AUDIRA_CONSOLE", "nenhum", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("AUDIRA_TRACE");
  // Millions of runs must not fill the disk with their rough copy, nor
  // wait through the spoken pauses of every wrong command they report.
  if (FILE* ini = std::fopen((dir + "/AUDIRA.INI").c_str(), "w")) {
    std::fputs(
        "[FOLIANTE]\nRASCUNHO=/dev/null\n"
        "[SINTETIZADOR]\nPAUSAPONTO3=0\nPAUSAVIRG3=0\nPAUSADOISPONTOS3=0\n",
        ini);
    std::fclose(ini);
  }
  LoadSpeedSettings(3);
  g_text_path = dir + "/texto.txt";
  SetNullPrinter(true);
  if (!PrinterStart("fuzz")) std::abort();
  SetEmitObserver(CheckPiece);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  PrintSettingsRecord& s = PrintSettings;
  s = PrintSettingsRecord{};
  s.AutoFormat = data[0] & 1;
  s.Justify = data[0] & 2;
  s.Hyphenate = data[0] & 4;
  s.FirstPage = 1 + (data[0] >> 3) % 4;
  s.LastPage = (data[0] >> 5) == 7 ? 9999 : s.FirstPage + (data[0] >> 5) - 2;
  s.FirstColumn = 1 + data[1] % 16;
  s.LastColumn = s.FirstColumn + data[2] % 120 - 4;
  s.FirstLine = 1 + data[3] % 8;
  s.LastLine = 1 + data[4] % 64;
  s.Spacing = 1 + data[5] % 4;
  s.FootnoteFontSize = data[6] % 20;
  s.FontSize = 4 + data[7] % 20;
  s.FirstPageNumber = data[7] / 20;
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
