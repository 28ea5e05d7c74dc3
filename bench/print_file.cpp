// SPDX-License-Identifier: GPL-3.0-or-later
// Prints one text file as the program does once its questions are answered
// with the usual settings: the printer started on the default destination,
// one formatting run over the file, the job ended. No console, no speech and
// no questions, so that a whole process of it can be timed against other
// programs that turn the same file into a PDF.
//
// Usage: print_file TEXT-FILE   (AUDIRA_SYSDIR and HOME as for the program;
//   the printer and the rough copy are those of its AUDIRA.INI)
#include <cstdio>

#include "app/format_run.h"
#include "app/input_file.h"
#include "app/page_device.h"
#include "app/print_settings.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: print_file TEXT-FILE\n");
    return 2;
  }
  PrintSettings = PrintSettingsRecord{};
  if (!OpenInputFile(argv[1])) return 1;
  if (!PrinterStart(platform::Utf8ToCp1252(argv[1]))) return 1;
  const bool finished = FormatRun();
  CloseInputFile();
  return PrinterEnd() && finished ? 0 : 1;
}
