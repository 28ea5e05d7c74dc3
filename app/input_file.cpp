// The text to print, read through a buffer of 64 KiB. Whether the file is
// UTF-8 is settled by one pass over it when it is opened, so that a 10 MB
// text is never held in memory whole; UTF-8 is then turned into CP1252 as it
// is read.
#include "app/input_file.h"

#include <cstdio>

#include "console/window.h"
#include "platform/dirs.h"
#include "platform/text.h"

namespace {

FILE* g_file = nullptr;
std::string g_path;
bool g_utf8 = false;
bool g_failed = false;
// The copy of a pipe, kept for every copy of the job until the next text is
// opened; g_file is it while the text is open.
FILE* g_copy = nullptr;
InputFault g_fault = InputFault::kNone;
unsigned char g_buf[65536];
size_t g_len = 0, g_pos = 0;

int RawByte() {
  if (g_pos == g_len) {
    // A long read is no reason to leave a hang-up or a close box unheard.
    PumpMessages();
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
    PumpMessages();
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
  if (!platform::PathExists(path) || platform::IsDirectory(path)) return false;
  g_file = std::fopen(path.c_str(), "rb");
  if (!g_file) return false;
  g_len = g_pos = 0;
  g_failed = false;
  return true;
}

// A byte-order mark is not part of the text.
void SkipByteOrderMark() {
  if (!g_utf8) return;
  unsigned char bom[3];
  if (std::fread(bom, 1, 3, g_file) != 3 || bom[0] != 0xEF || bom[1] != 0xBB || bom[2] != 0xBF) {
    std::rewind(g_file);
  }
}

void ReleaseCopy() {
  if (g_copy) std::fclose(g_copy);
  g_copy = nullptr;
}

}  // namespace

bool OpenInputFile(const std::string& path) {
  CloseInputFile();
  ReleaseCopy();
  bool copied = false;
  g_file = platform::OpenTextSource(path, g_fault, copied);
  if (!g_file) return false;
  if (copied) g_copy = g_file;
  g_len = g_pos = 0;
  g_failed = false;
  g_path = path;
  g_utf8 = ScanIsUtf8(g_file);
  // A text that cannot be read to its end is not printed in part.
  if (std::ferror(g_file) || std::fseek(g_file, 0, SEEK_SET) != 0) {
    CloseInputFile();
    ReleaseCopy();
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
  return g_copy != nullptr;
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

bool IsInputPath(const std::string& path) {
  return g_file && platform::PathIsOpenFile(path, fileno(g_file));
}

bool ReopenInputFile() {
  if (g_copy) {
    // The copy of a pipe is the text itself; it is read again from its start.
    g_file = g_copy;
    g_len = g_pos = 0;
    g_failed = false;
    std::clearerr(g_file);
    if (std::fseek(g_file, 0, SEEK_SET) != 0) return false;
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
  if (g_file && g_file != g_copy) std::fclose(g_file);
  g_file = nullptr;
  g_len = g_pos = 0;
}
