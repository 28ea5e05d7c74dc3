// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the text to print. Stands on stat, open, poll and read: a pipe is
// copied whole into tmpfile() at once, which is what lets the program scan
// it for its encoding and print it again for every copy.
#include "platform/text_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace platform {
namespace {

// A named pipe is given a few seconds for its writer to begin.
constexpr int kWriterWaitMs = 3000;

bool g_standard_input_closed = false;

// A pipe that the program holds already (standard input, a process
// substitution's /dev/fd/N) has its writer; a named pipe found on the disk
// may have none.
bool HeldOpen(const struct stat& pipe) {
  for (int fd = 0; fd < 256; ++fd) {
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_dev == pipe.st_dev && st.st_ino == pipe.st_ino) return true;
  }
  return false;
}

int OpenNamedPipe(const std::string& path, TextSourceFault& fault) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fault = TextSourceFault::kNotFound;
    return -1;
  }
  pollfd p{fd, POLLIN, 0};
  int r;
  while ((r = poll(&p, 1, kWriterWaitMs)) < 0 && errno == EINTR) {
  }
  if (r <= 0) {
    close(fd);
    fault = TextSourceFault::kNoWriter;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Everything the descriptor gives, in an unnamed temporary file, up to the
// limit. The writer may be slow or never stop: the watcher is called between
// reads and while the pipe is silent, so that keys, signals and a closed
// terminal are acted on at once.
FILE* Copy(int fd, const StreamReading& reading, TextSourceFault& fault) {
  constexpr int kWatchIntervalMs = 100;
  FILE* copy = std::tmpfile();
  std::vector<char> buffer(1 << 16);
  bool ok = copy != nullptr;
  uint64_t total = 0;
  auto last_watch = std::chrono::steady_clock::now();
  while (ok) {
    const auto now = std::chrono::steady_clock::now();
    if (reading.watch && now - last_watch >= std::chrono::milliseconds(kWatchIntervalMs)) {
      last_watch = now;
      if (!reading.watch(total)) {
        fault = TextSourceFault::kStopped;
        ok = false;
        break;
      }
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, kWatchIntervalMs);
    if (ready < 0 && errno != EINTR) {
      ok = false;
      break;
    }
    if (ready <= 0) continue;
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (total + static_cast<uint64_t>(n) > reading.limit) {
      fault = TextSourceFault::kTooLarge;
      ok = false;
      break;
    }
    total += static_cast<uint64_t>(n);
    ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(n), copy) == static_cast<size_t>(n);
  }
  if (ok) ok = std::fflush(copy) == 0 && std::fseek(copy, 0, SEEK_SET) == 0;
  if (!ok) {
    if (copy) std::fclose(copy);
    if (fault == TextSourceFault::kNone) fault = TextSourceFault::kReadError;
    return nullptr;
  }
  return copy;
}

bool IsTerminal(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const bool tty = fd >= 0 && isatty(fd);
  if (fd >= 0) close(fd);
  return tty;
}

}  // namespace

void NoteStandardInput() {
  if (fcntl(STDIN_FILENO, F_GETFD) != -1 || errno != EBADF) return;
  g_standard_input_closed = true;
  const int fd = open("/dev/null", O_RDONLY);
  if (fd > STDIN_FILENO) close(fd);
}

FILE* OpenTextSource(const std::string& path, const StreamReading& reading, TextSourceFault& fault,
                     bool& copied) {
  fault = TextSourceFault::kNone;
  copied = false;
  const bool standard_input = path == "-";
  if (standard_input && g_standard_input_closed) {
    fault = TextSourceFault::kNoInput;
    return nullptr;
  }
  struct stat st;
  if ((standard_input ? fstat(STDIN_FILENO, &st) : stat(path.c_str(), &st)) != 0) {
    if (standard_input)
      fault = errno == EBADF ? TextSourceFault::kNoInput : TextSourceFault::kNotFound;
    else
      fault = errno == ELOOP ? TextSourceFault::kLinkLoop : TextSourceFault::kNotFound;
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    fault = TextSourceFault::kDirectory;
    return nullptr;
  }
  if (S_ISREG(st.st_mode) && !standard_input) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) fault = TextSourceFault::kNotFound;
    return file;
  }
  if (S_ISREG(st.st_mode) || (S_ISFIFO(st.st_mode) && standard_input)) {
    FILE* copy = Copy(STDIN_FILENO, reading, fault);
    copied = copy != nullptr;
    return copy;
  }
  if (S_ISFIFO(st.st_mode)) {
    const int fd =
        HeldOpen(st) ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : OpenNamedPipe(path, fault);
    if (fd < 0) {
      if (fault == TextSourceFault::kNone) fault = TextSourceFault::kNotFound;
      return nullptr;
    }
    FILE* copy = Copy(fd, reading, fault);
    close(fd);
    copied = copy != nullptr;
    return copy;
  }
  const bool terminal = standard_input ? isatty(STDIN_FILENO) : IsTerminal(path);
  fault = terminal ? TextSourceFault::kTerminal : TextSourceFault::kNotText;
  return nullptr;
}

}  // namespace platform
