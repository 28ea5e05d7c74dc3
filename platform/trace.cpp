// SPDX-License-Identifier: GPL-3.0-or-later
// Event trace written to the file named by AUDIRA_TRACE; unbuffered lines so
// that a test reading it sees every event at once, even after a crash.
#include "platform/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace platform {
namespace {

int TraceFd() {
  static const int fd = [] {
    const char* path = std::getenv("AUDIRA_TRACE");
    if (!path || !*path) return -1;
    return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }();
  return fd;
}

}  // namespace

bool TraceOn() {
  return TraceFd() >= 0;
}

void Trace(std::string_view kind, std::string_view text) {
  const int fd = TraceFd();
  if (fd < 0) return;
  std::string line(kind);
  if (!text.empty()) {
    line += ' ';
    for (char c : Cp1252ToUtf8(text)) {
      if (c == '\n')
        line += "\\n";
      else if (c == '\r')
        line += "\\r";
      else if (c == '\f')
        line += "\\f";
      else
        line += c;
    }
  }
  line += '\n';
  // One write per line: O_APPEND keeps lines whole.
  [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
}

}  // namespace platform
