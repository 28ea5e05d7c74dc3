// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the formatter alone: one formatting run over TEXT-FILE into the
// page device with no printer behind it and no rough copy (its file cannot
// be created), so what is timed is the reading, the line filling, the pages
// and the footnotes. Prints the seconds of the run and the peak memory in
// KiB of the whole process.
//
// Usage: format_text TEXT-FILE   (with AUDIRA_SYSDIR holding an AUDIRA.INI
//   whose RASCUNHO names a file that cannot be created)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/format_run.h"
#include "app/input_file.h"
#include "app/page_device.h"
#include "app/print_settings.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: format_text TEXT-FILE\n");
    return 2;
  }
  PrintSettings = PrintSettingsRecord{};
  SetNullPrinter(true);
  if (!PrinterStart("bench")) return 1;
  // Opening is timed too: it reads the text once to settle its encoding.
  const auto start = std::chrono::steady_clock::now();
  if (!OpenInputFile(argv[1])) return 1;
  const bool finished = FormatRun();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  CloseInputFile();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %ld\n", seconds.count(), usage.ru_maxrss);
  std::fflush(stdout);
  // The job's spoken report (where the document went, its pages, the rough
  // copy's place, with the pauses of its punctuation) is not the
  // formatter's work: the process ends here, and the rough copy is written
  // out at exit as after any stop.
  std::exit(finished ? 0 : 1);
}
