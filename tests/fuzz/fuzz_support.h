// Shared by the fuzz targets: a private directory for the files a target
// writes, the environment of a run with no console and no sound device, and
// writing one input to a file.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <string>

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

}  // namespace fuzzing
