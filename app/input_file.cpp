// The text to print, read through a buffer of 64 KiB. Whether the file is
// UTF-8 is settled by one pass over it when it is opened, so that a 10 MB
// text is never held in memory whole; UTF-8 is then turned into CP1252 as it
// is read.
#include "app/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/text.h"

namespace {

FILE* g_file = nullptr;
std::string g_path;
bool g_utf8 = false;
bool g_failed = false;
// The temporary copy of a pipe, kept for every copy of the job until the
// next text is opened; g_file is it while the text is open.
FILE* g_spool = nullptr;
InputFault g_fault = InputFault::kNone;
unsigned char g_buf[65536];
size_t g_len = 0, g_pos = 0;

int RawByte() {
  if (g_pos == g_len) {
    g_len = std::fread(g_buf, 1, sizeof g_buf, g_file);
    g_pos = 0;
    if (g_len == 0) {
      if (std::ferror(g_file)) g_failed = true;
      return -1;
    }
  }
  return g_buf[g_pos++];
}

// UTF-8 validity checked in pieces; a sequence cut by a piece boundary is
// carried over to the next piece.
bool ScanIsUtf8(FILE* f) {
  std::string carry;
  bool multi = false;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    std::string piece = carry + std::string(chunk, n);
    size_t cut = piece.size();
    for (size_t back = 0; back < 3 && back < piece.size(); ++back) {
      const auto b = static_cast<unsigned char>(piece[piece.size() - 1 - back]);
      if ((b & 0xC0) == 0xC0) {
        const size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        if (back + 1 < len) cut = piece.size() - 1 - back;
        break;
      }
      if ((b & 0x80) == 0) break;
    }
    carry = piece.substr(cut);
    piece.resize(cut);
    for (unsigned char c : piece) {
      if (c >= 0x80) {
        if (!platform::IsUtf8Text(piece)) return false;
        multi = true;
        break;
      }
    }
  }
  if (!carry.empty()) return false;
  return multi;
}

bool OpenAt(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  g_file = std::fopen(path.c_str(), "rb");
  if (!g_file) return false;
  g_len = g_pos = 0;
  g_failed = false;
  return true;
}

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

// A named pipe is given a few seconds for its writer to begin.
constexpr int kWriterWaitMs = 3000;

int OpenNamedPipe(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN, 0};
  int r;
  while ((r = poll(&p, 1, kWriterWaitMs)) < 0 && errno == EINTR) {
  }
  if (r <= 0) {
    close(fd);
    g_fault = InputFault::kNoWriter;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Everything the descriptor gives, copied into an unnamed temporary file
// that stands for the text from then on.
bool Spool(int fd) {
  FILE* spool = std::tmpfile();
  if (!spool) {
    g_fault = InputFault::kReadError;
    return false;
  }
  for (;;) {
    const ssize_t n = read(fd, g_buf, sizeof g_buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && std::fwrite(g_buf, 1, static_cast<size_t>(n), spool) !=
                               static_cast<size_t>(n))) {
      std::fclose(spool);
      g_fault = InputFault::kReadError;
      return false;
    }
    if (n == 0) break;
  }
  if (std::fflush(spool) != 0) {
    std::fclose(spool);
    g_fault = InputFault::kReadError;
    return false;
  }
  std::rewind(spool);
  g_file = g_spool = spool;
  g_len = g_pos = 0;
  g_failed = false;
  return true;
}

// Anything but a regular file: standard input ("-"), a pipe, or a thing
// that is refused with its reason.
bool OpenSpecial(const std::string& path, const struct stat& st) {
  const bool standard_input = path == "-";
  if (S_ISFIFO(st.st_mode)) {
    if (standard_input) return Spool(STDIN_FILENO);
    const int fd = HeldOpen(st) ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : OpenNamedPipe(path);
    if (fd < 0) {
      if (g_fault == InputFault::kNone) g_fault = InputFault::kNotFound;
      return false;
    }
    const bool spooled = Spool(fd);
    close(fd);
    return spooled;
  }
  if (S_ISREG(st.st_mode)) return Spool(STDIN_FILENO);  // "-" redirected from a file
  if (S_ISDIR(st.st_mode)) {
    g_fault = InputFault::kNotFound;
    return false;
  }
  const bool terminal = standard_input ? isatty(STDIN_FILENO) : [&] {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool tty = fd >= 0 && isatty(fd);
    if (fd >= 0) close(fd);
    return tty;
  }();
  g_fault = terminal ? InputFault::kTerminal : InputFault::kNotText;
  return false;
}

// A byte-order mark is not part of the text.
void SkipByteOrderMark() {
  if (!g_utf8) return;
  unsigned char bom[3];
  if (std::fread(bom, 1, 3, g_file) != 3 || bom[0] != 0xEF || bom[1] != 0xBB || bom[2] != 0xBF) {
    std::rewind(g_file);
  }
}

}  // namespace

bool OpenInputFile(const std::string& path) {
  CloseInputFile();
  if (g_spool) std::fclose(g_spool);
  g_spool = nullptr;
  g_fault = InputFault::kNone;
  struct stat st;
  const bool standard_input = path == "-";
  if ((standard_input ? fstat(STDIN_FILENO, &st) : stat(path.c_str(), &st)) != 0) {
    g_fault = InputFault::kNotFound;
    return false;
  }
  if (!standard_input && S_ISREG(st.st_mode)) {
    if (!OpenAt(path)) {
      g_fault = InputFault::kNotFound;
      return false;
    }
  } else if (!OpenSpecial(path, st)) {
    return false;
  }
  g_path = path;
  g_utf8 = ScanIsUtf8(g_file);
  // A text that cannot be read to its end is not printed in part.
  if (std::ferror(g_file) || std::fseek(g_file, 0, SEEK_SET) != 0) {
    CloseInputFile();
    if (g_spool) std::fclose(g_spool);
    g_spool = nullptr;
    g_fault = InputFault::kReadError;
    return false;
  }
  SkipByteOrderMark();
  return true;
}

InputFault InputOpenFault() {
  return g_fault;
}

bool InputIsStream() {
  return g_spool != nullptr;
}

int ReadInputByte() {
  if (!g_file) return -1;
  const int b = RawByte();
  if (b < 0x80 || !g_utf8) return b;
  char32_t cp;
  int more;
  if ((b & 0xE0) == 0xC0)
    cp = b & 0x1F, more = 1;
  else if ((b & 0xF0) == 0xE0)
    cp = b & 0x0F, more = 2;
  else
    cp = b & 0x07, more = 3;
  for (; more > 0; --more) {
    const int c = RawByte();
    if (c < 0) return -1;
    cp = (cp << 6) | (static_cast<char32_t>(c) & 0x3F);
  }
  return platform::CodePointToCp1252(cp);
}

bool InputFileFailed() {
  return g_failed;
}

bool ReopenInputFile() {
  if (g_spool) {
    // The copy of a pipe is the text itself; it is read again from its start.
    g_file = g_spool;
    g_len = g_pos = 0;
    g_failed = false;
    if (std::fseek(g_file, 0, SEEK_SET) != 0) return false;
    std::clearerr(g_file);
  } else {
    CloseInputFile();
    if (!OpenAt(g_path)) return false;
  }
  SkipByteOrderMark();
  return true;
}

void CloseInputFile() {
  // The copy of a pipe stays until the next text is opened: the next copy
  // reads it again.
  if (g_file && g_file != g_spool) std::fclose(g_file);
  g_file = nullptr;
  g_len = g_pos = 0;
}
