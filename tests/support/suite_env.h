// SPDX-License-Identifier: GPL-3.0-or-later
// What the suites' environment headers share: a directory of the suite's
// own under /tmp, and the lines of a file such as the event trace.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace suite_env {

// A fresh directory /tmp/foliante-TAG.XXXXXX. Without one no test of the
// suite can run, so the suite stops there.
inline std::string MakeRoot(const char* tag) {
  std::string pattern = std::string("/tmp/foliante-") + tag + ".XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    std::abort();
  }
  return pattern;
}

inline std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empties the file; one that is not there yet is left so.
inline void EmptyFile(const std::string& path) {
  std::error_code not_there_yet;
  std::filesystem::resize_file(path, 0, not_there_yet);
}

}  // namespace suite_env
