// SPDX-License-Identifier: GPL-3.0-or-later
// Paint times of the console window: a full 80 x 25 repaint (goal: under
// 5 ms), one line written, and a scroll, through the screen model as the
// program draws, each shown on the display before the clock stops.
// Run it where a display is (bench/window.sh starts Xvfb).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console_internal.h"
#include "console/screen.h"
#include "console/window.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stats {
  double mean_ms, max_ms;
};

template <typename F>
Stats Time(int runs, F&& step) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    step(i);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    PumpMessages();
  }
  double sum = 0;
  for (double v : ms) sum += v;
  return {sum / runs, *std::max_element(ms.begin(), ms.end())};
}

void Print(const char* what, const Stats& s, const char* goal = "") {
  std::printf("%-44s mean %7.3f ms  max %7.3f ms%s\n", what, s.mean_ms, s.max_ms, goal);
}

// A screen as the program fills it: text on every row, runs of a few
// colours, accented letters.
void FillScreen() {
  const std::string text = "Programa de impress\xE3o formatada - p\xE1gina 12 de 340; a\xE7\xE3o: ";
  MoveCursor(1, 1);
  for (int row = 1; row <= ScreenRows; ++row) {
    MoveCursor(1, row);
    for (int run = 0; run < 8; ++run) {
      SetBackColour(static_cast<uint8_t>((row + run) % 3 == 0 ? 1 : 0));
      SetTextColour(static_cast<uint8_t>(run % 2 ? 14 : 15));
      const std::string piece = text.substr((row * 7 + run * 10) % (text.size() - 10), 10);
      ConsoleWrite(piece.data(), piece.size());
    }
  }
  SetBackColour(0);
  SetTextColour(15);
}

}  // namespace

int main() {
  ClearScreen();
  const platform::ConsoleBackend* backend = ConsoleBackendInUse();
  if (!backend || std::string(backend->name) != "janela") {
    std::fprintf(stderr, "window_bench: no window (backend %s)\n", backend ? backend->name : "-");
    return 1;
  }
  SetConsoleTitle("FOLIANTE - medidas");
  for (int i = 0; i < 20; ++i) PauseMs(10);  // let the window map

  const auto cold = Clock::now();
  FillScreen();
  std::printf("%-44s %7.3f ms\n", "first fill of the screen (empty glyph cache)",
              std::chrono::duration<double, std::milli>(Clock::now() - cold).count());

  Print("full 80 x 25 repaint", Time(300, [](int) { PaintCells(0, ScreenColumns, 0, ScreenRows); }),
        "  (goal: under 5 ms)");

  const std::string line(80, 'x');
  Print("one line of 80 characters written", Time(1000, [&](int i) {
          MoveCursor(1, 1 + i % 24);
          ConsoleWrite(line.data(), line.size());
        }));

  Print("one short message written (\"Aguarde...\")", Time(1000, [](int i) {
          MoveCursor(1 + i % 60, 1 + i % 24);
          ConsoleWrite("Aguarde...", 10);
        }));

  Print("a line feed on the last row (scroll)", Time(300, [&](int) {
          MoveCursor(1, ScreenRows);
          ConsoleWrite(line.data(), 40);
          ConsoleWrite("\r\n", 2);
        }));
  return 0;
}
