// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the fuzz targets: a private directory for the files a target
// writes, the environment of a run with no console and no sound device, and
// writing one input to a file.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/print_settings.h"

namespace fuzzing {

inline std::string PrivateDirectory() {
  static const std::string dir = [] {
    char templ[] = "/tmp/foliante-fuzz-XXXXXX";
    const std::string made = mkdtemp(templ) ? templ : "/tmp";
    setenv("HOME", made.c_str(), 1);
    setenv("AUDIRA_SYSDIR", made.c_str(), 1);
    setenv("AUDIRA_CONSOLE", "nenhum", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("AUDIRA_TRACE");
    return made;
  }();
  return dir;
}

inline void WriteFile(const std::string& path, const void* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

inline void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, text.data(), text.size());
}

// The formatter targets' settings from the first 8 bytes of an input:
// joining, justifying, hyphenating, page range, columns, lines, spacing,
// font sizes and the first page's number.
inline PrintSettingsRecord SettingsFromBytes(const uint8_t* data) {
  PrintSettingsRecord s;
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
  return s;
}

// What formatter targets write as AUDIRA.INI: millions of runs must not
// fill the disk with their rough copy, nor wait through the spoken pauses
// of every wrong command they report.
constexpr const char* kQuietSettings =
    "[FOLIANTE]\nRASCUNHO=/dev/null\n"
    "[SINTETIZADOR]\nPAUSAPONTO3=0\nPAUSAVIRG3=0\nPAUSADOISPONTOS3=0\n";

}  // namespace fuzzing
