// SPDX-License-Identifier: GPL-3.0-or-later
// The text to print, read through a buffer of 64 KiB. Whether the file is
// UTF-8 is settled by one pass over it when it is opened, so that a 10 MB
// text is never held in memory whole; UTF-8 is then turned into CP1252 as it
// is read.
#include "app/input_file.h"

#include <chrono>
#include <cstdio>

#include "app/messages.h"
#include "console/window.h"
#include "platform/dirs.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "speech/speak.h"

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

// Bytes read ahead of a sequence that turned out not to be one, to be read
// again in order (the last pushed is the next read).
int g_back[3];
size_t g_back_len = 0;
// What one character of the text became in CP1252 (a look-alike may take
// more than one byte), not yet handed out.
std::string g_out;
size_t g_out_pos = 0;

void ResetBuffers() {
  g_len = g_pos = 0;
  g_back_len = 0;
  g_out.clear();
  g_out_pos = 0;
}

int NextRaw() {
  return g_back_len ? g_back[--g_back_len] : RawByte();
}

// One character of UTF-8: its code point and its length in bytes, or -1 at
// the end. A byte that begins no well-formed sequence (a stray CP1252 byte
// in a UTF-8 text) is `stray`: `cp` is then that byte, read as CP1252, and
// the bytes after it are read again.
int DecodeUtf8Char(char32_t& cp, bool& stray) {
  const int b = NextRaw();
  stray = false;
  if (b < 0) return -1;
  cp = static_cast<char32_t>(b);
  if (b < 0x80) return 1;
  int more = 0, low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1, cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2, cp = b & 0x0F;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3, cp = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  }
  int got[3];
  int n = 0;
  bool whole = more > 0;
  for (; whole && n < more; ++n) {
    const int c = NextRaw();
    if (c < low || c > high) {
      if (c >= 0) g_back[g_back_len++] = c;
      whole = false;
      break;
    }
    got[n] = c;
    cp = (cp << 6) | (static_cast<char32_t>(c) & 0x3F);
    low = 0x80, high = 0xBF;
  }
  if (!whole) {
    while (n > 0) g_back[g_back_len++] = got[--n];
    stray = true;
    cp = static_cast<char32_t>(b);
    return 1;
  }
  return 1 + more;
}

// What a character CP1252 lacks is printed as: its look-alike, else "?"
// (as platform::DecodeText decodes a whole text).
bool StandIn(char32_t cp, std::string& out) {
  std::string_view look;
  if (!platform::Cp1252LookAlike(cp, look)) {
    out = "?";
    return false;
  }
  out = look;
  return true;
}

// What the pass over the text found, said once when it is opened.
struct TextFindings {
  long long lines = 1;
  long long well_formed = 0;  // multi-byte sequences
  long long stray = 0;
  long long stray_line = 0;
  long long unprintable = 0;
  char32_t unprintable_first = 0;
  long long unprintable_line = 0;
};
TextFindings g_findings;

// Whether the text is UTF-8 is settled by one pass over it: it is when its
// well-formed multi-byte sequences outnumber the bytes that fit none, so
// that a few stray CP1252 bytes do not turn a UTF-8 text into mojibake.
bool ScanIsUtf8() {
  TextFindings f;
  char32_t cp;
  bool stray;
  int length;
  while ((length = DecodeUtf8Char(cp, stray)) > 0) {
    if (stray) {
      if (f.stray++ == 0) f.stray_line = f.lines;
    } else if (length > 1) {
      ++f.well_formed;
      std::string_view look;
      if (platform::CodePointToCp1252(cp) == '?' && !platform::Cp1252LookAlike(cp, look) &&
          f.unprintable++ == 0) {
        f.unprintable_first = cp;
        f.unprintable_line = f.lines;
      }
    }
    if (cp == '\n') ++f.lines;
  }
  const bool utf8 = f.well_formed > f.stray;
  g_findings = utf8 ? f : TextFindings{};
  return utf8;
}

// A text from a pipe is read whole before the first question, so it is
// bounded: at most LIMITEENTRADA megabytes (section FOLIANTE).
constexpr int kDefaultStreamLimitMb = 256;
constexpr int kLargestStreamLimitMb = 1 << 20;
// A slow writer is no reason for silence: the user hears that the text is
// being read, and how much has come.
constexpr auto kFirstReadingNotice = std::chrono::seconds(3);
constexpr auto kReadingNoticeInterval = std::chrono::seconds(15);

int StreamLimitMb() {
  const int mb =
      platform::GetProfileInt("AUDIRA.INI", "FOLIANTE", "LIMITEENTRADA", kDefaultStreamLimitMb);
  return mb > 0 ? std::min(mb, kLargestStreamLimitMb) : kDefaultStreamLimitMb;
}

std::string Amount(uint64_t bytes) {
  constexpr uint64_t kMega = 1024 * 1024;
  return bytes >= kMega ? std::to_string(bytes / kMega) + " megabytes"
                        : std::to_string(bytes / 1024) + " kilobytes";
}

// While a pipe is read: signals and a closed terminal act through the
// message pump, Esc or Ctrl+C stop the reading, and every other key stays
// queued for the dialogue.
class StreamWatch {
 public:
  bool operator()(uint64_t bytes) {
    if (TakeStopKey()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ >= kFirstReadingNotice &&
        (!said_ || now - last_said_ >= kReadingNoticeInterval)) {
      said_ = true;
      last_said_ = now;
      Announce("IMLENENT", 0);
      WriteLineAndSpeak(Amount(bytes));
    }
    return true;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_said_;
  bool said_ = false;
};

bool OpenAt(const std::string& path) {
  if (!platform::PathExists(path) || platform::IsDirectory(path)) return false;
  g_file = std::fopen(path.c_str(), "rb");
  if (!g_file) return false;
  ResetBuffers();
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
  platform::StreamReading reading;
  reading.limit = static_cast<uint64_t>(StreamLimitMb()) * 1024 * 1024;
  reading.watch = StreamWatch();
  g_file = platform::OpenTextSource(path, reading, g_fault, copied);
  if (!g_file) return false;
  if (copied) g_copy = g_file;
  ResetBuffers();
  g_failed = false;
  g_path = path;
  g_utf8 = ScanIsUtf8();
  // A text that cannot be read to its end is not printed in part.
  if (g_failed || std::ferror(g_file) || std::fseek(g_file, 0, SEEK_SET) != 0) {
    CloseInputFile();
    ReleaseCopy();
    g_fault = InputFault::kReadError;
    return false;
  }
  ResetBuffers();
  SkipByteOrderMark();
  return true;
}

void SayTextFindings() {
  const TextFindings& f = g_findings;
  if (f.stray > 0) {
    Announce("IMNAOUTF", 0);
    WriteLineAndSpeak(std::to_string(f.stray) + ", o primeiro na linha " +
                      std::to_string(f.stray_line));
  }
  if (f.unprintable > 0) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(f.unprintable_first));
    Announce("IMSEMCAR", 0);
    WriteLineAndSpeak(std::to_string(f.unprintable) + "; o primeiro, " + code + ", na linha " +
                      std::to_string(f.unprintable_line));
  }
}

int InputStreamLimitMb() {
  return StreamLimitMb();
}

InputFault InputOpenFault() {
  return g_fault;
}

bool InputIsStream() {
  return g_copy != nullptr;
}

int ReadInputByte() {
  if (!g_file) return -1;
  if (!g_utf8) return RawByte();
  while (g_out_pos == g_out.size()) {
    char32_t cp;
    bool stray;
    const int length = DecodeUtf8Char(cp, stray);
    if (length < 0) return -1;
    if (length == 1) return static_cast<int>(cp);
    const unsigned char byte = platform::CodePointToCp1252(cp);
    if (byte != '?') return byte;
    StandIn(cp, g_out);
    g_out_pos = 0;
  }
  return static_cast<unsigned char>(g_out[g_out_pos++]);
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
    ResetBuffers();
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
  ResetBuffers();
}
