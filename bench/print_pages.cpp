// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the page device alone: a text of PAGES pages of LINES lines of
// COLUMNS characters emitted line by line into the PDF destination, as the
// formatter emits it. Prints the seconds of the start, of the emitting and
// of the end (the PDF finished and published), then the peak memory in KiB.
//
// Usage: print_pages PAGES LINES COLUMNS TEXT-FILE
//   TEXT-FILE is written first (the same text, for the other programs the
//   benchmark compares with); the PDF lands beside it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/page_device.h"
#include "app/print_settings.h"
#include "platform/profile.h"

namespace {

// Plain Portuguese prose, cut into lines of a fixed width.
std::vector<std::string> MakeLines(int count, int columns) {
  const std::string words =
      "a impressao formatada transforma o texto simples em paginas com margens "
      "numeros titulos e notas de rodape para quem escuta o que escreve e quer "
      "o documento no papel tal como foi pensado sem depender de outra pessoa ";
  std::vector<std::string> lines;
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::string line;
    while (static_cast<int>(line.size()) < columns) {
      line += words[at];
      at = (at + 1) % words.size();
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PAGES LINES COLUMNS TEXT-FILE\n", argv[0]);
    return 2;
  }
  const int pages = std::atoi(argv[1]), lines = std::atoi(argv[2]), columns = std::atoi(argv[3]);
  const std::string text_file = argv[4];
  const std::vector<std::string> text = MakeLines(lines * 7, columns);
  {
    std::ofstream out(text_file);
    for (int p = 0; p < pages; ++p)
      for (int l = 0; l < lines; ++l) out << text[(p * lines + l) % text.size()] << '\n';
  }
  platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "Arquivo PDF");
  platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "RASCUNHO", text_file + ".rascunho");
  // 11 points: 60 lines of 70 characters fit an A4 sheet.
  PrintSettings.FontSize = 11;

  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
  };
  auto t = Clock::now();
  if (!PrinterStart(text_file)) return 1;
  const double start = since(t);
  t = Clock::now();
  for (int p = 0; p < pages; ++p) {
    if (p > 0) Emit("\f");
    for (int l = 0; l < lines; ++l) {
      Emit(text[(p * lines + l) % text.size()]);
      Emit("\r\n");
    }
  }
  const double emit = since(t);
  t = Clock::now();
  if (!PrinterEnd()) return 1;
  const double end = since(t);
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %.3f %.3f %ld\n", start, emit, end, usage.ru_maxrss);
  return 0;
}
