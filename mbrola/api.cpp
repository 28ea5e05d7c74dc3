// SPDX-License-Identifier: GPL-3.0-or-later
// The exported entry points: one synthesiser and one database per process,
// phoneme lines in, samples out. Errors are remembered with a number and a
// text until reset_MBR or the next init_MBR.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mbrola/database.h"
#include "mbrola/mbrola.h"
#include "mbrola/pho.h"
#include "mbrola/synth.h"

// Text goes in and samples come out: written text is cut at newlines into g.pending, each finished
// line is parsed by HandleLine and passed to the synthesiser, and the read calls pull samples from
// it. All of this shares the one State g. An init must succeed before writing, flushing or
// reading, which otherwise record an error and return -1. A last line without a newline waits
// until flush_MBR handles it.
struct Phone {
  std::string name;
  float length_ms;
  std::vector<mbr::PitchPoint> points;
};

namespace {

// Error numbers of lastError_MBR.
enum ErrorCode {
  kNoError = 0,
  kDatabaseError = 1,
  kLineError = 2,
  kUnknownPhoneme = 3,
  kBadValue = 4,
  kNotInitialised = 5,
};

// db and synth are set together and cleared together, so testing synth alone tells whether a
// database is loaded.
struct State {
  mbr::Database* db = nullptr;
  mbr::Synth* synth = nullptr;
  std::string pending;    // a line not yet ended
  bool skipping = false;  // inside a line too long to keep
  // no_error and volume survive Release, so values set before an init reach the synthesiser it
  // creates.
  bool no_error = false;
  float volume = 1.0f;
  int error = kNoError;  // the last error, kept until reset_MBR
  std::string error_text;
  // Never set back, not even by reset_MBR. write_MBR compares it before and after, because error
  // may still hold the code of an earlier call.
  unsigned error_count = 0;
};
State g;

void SetError(int code, const std::string& text) {
  g.error = code;
  g.error_text = text;
  ++g.error_count;
}

// Returns the full length, not the number of bytes copied, so a null buffer asks for the size. A
// 10-character text with length 4 stores 3 characters and the terminator and returns 10.
int CopyText(const std::string& text, char* buffer, int length) {
  if (buffer && length > 0) {
    size_t n = std::min(text.size(), size_t(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return int(text.size());
}

// The synthesiser goes first because it was created on the database. The nulled pointers make a
// second call harmless.
void Release() {
  if (g.synth) mbr::SynthDestroy(g.synth);
  delete g.db;
  g.synth = nullptr;
  g.db = nullptr;
  g.pending.clear();
  g.skipping = false;
}

// Null gives an empty list, which makes Rename and Clone do nothing when init_MBR passes no lists.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string w;
  for (const char* p = text ? text : "";; ++p) {
    if (*p == 0 || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
      if (!w.empty()) words.push_back(w);
      w.clear();
      if (*p == 0) break;
    } else {
      w += *p;
    }
  }
  return words;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() >= mbr::kNameSize) return false;
  // Bytes from 128 up are refused whether char is signed (negative, so below the space) or
  // unsigned (above 127).
  for (char c : name)
    if (c <= ' ' || c >= 127 || c == ';' || c == '#') return false;
  return true;
}

// "old new old new ...": phonemes known by other names.
bool Rename(mbr::Database& db, const char* rename, std::string& error) {
  std::vector<std::string> w = Words(rename);
  if (w.size() % 2) return error = "rename list with an odd number of names", false;
  for (size_t i = 0; i < w.size(); i += 2) {
    int ph = -1;
    for (size_t k = 0; k < db.phonemes.size(); ++k)
      if (db.phonemes[k] == w[i]) ph = int(k);
    if (ph < 0) return error = "rename of unknown phoneme \"" + w[i] + "\"", false;
    if (!ValidName(w[i + 1]) || mbr::FindPhoneme(db, w[i + 1]) >= 0)
      return error = "bad or taken new name \"" + w[i + 1] + "\"", false;
    // The index stays the same, only the name changes. Pairs apply in order, so swapping a and b
    // takes a spare name: "a x b a x b".
    db.phonemes[size_t(ph)] = w[i + 1];
  }
  return true;
}

// "phoneme copy phoneme copy ...": more names for the same sound.
bool Clone(mbr::Database& db, const char* clone, std::string& error) {
  std::vector<std::string> w = Words(clone);
  if (w.size() % 2) return error = "clone list with an odd number of names", false;
  for (size_t i = 0; i < w.size(); i += 2) {
    int ph = mbr::FindPhoneme(db, w[i]);
    if (ph < 0) return error = "clone of unknown phoneme \"" + w[i] + "\"", false;
    if (!ValidName(w[i + 1]) || mbr::FindPhoneme(db, w[i + 1]) >= 0)
      return error = "bad or taken clone name \"" + w[i + 1] + "\"", false;
    db.aliases.push_back(mbr::Alias{w[i + 1], uint32_t(ph)});
  }
  return true;
}

// Needs g.synth, so callers go through Ready first. Failures are only recorded with SetError, not
// returned.
void HandleLine(const std::string& line) {
  mbr::PhoLine pho;
  std::string why;
  if (!mbr::ParsePhoLine(line, '#', pho, why)) {
    SetError(kLineError, why);
    return;
  }
  switch (pho.kind) {
    case mbr::PhoLine::kEmpty:
      break;
    case mbr::PhoLine::kFlush:
      mbr::SynthFlush(g.synth);
      break;
    case mbr::PhoLine::kTimeRatio:
      mbr::SynthSetTimeRatio(g.synth, pho.ratio);
      break;
    case mbr::PhoLine::kFreqRatio:
      mbr::SynthSetFreqRatio(g.synth, pho.ratio);
      break;
    case mbr::PhoLine::kPhone:
      if (!mbr::SynthAddPhone(g.synth, pho.name, pho.duration_ms, pho.points, why))
        SetError(kUnknownPhoneme, why);
      break;
  }
}

int Init(const char* path, const char* rename, const char* clone) {
  // The old database goes before the new one is tried, so after a failed init none is loaded.
  Release();
  g.error = kNoError;
  g.error_text.clear();
  if (!path || !*path) {
    SetError(kDatabaseError, "no database path given");
    return -1;
  }
  auto* db = new mbr::Database;
  std::string why;
  // The order matters: clones are looked up after renaming, so the clone list must use the new
  // names. The first step to fail leaves its text in why.
  if (!mbr::LoadDatabase(path, *db, why) || !Rename(*db, rename, why) || !Clone(*db, clone, why)) {
    delete db;
    SetError(kDatabaseError, why);
    return -1;
  }
  // Checked after the renames, so a list that renames "_" away without putting another in its
  // place fails here.
  if (mbr::FindPhoneme(*db, "_") < 0) {
    delete db;
    SetError(kDatabaseError, std::string("database ") + path + " has no silence phoneme \"_\"");
    return -1;
  }
  g.db = db;
  g.synth = mbr::SynthCreate(db);
  mbr::SynthSetNoError(g.synth, g.no_error);
  mbr::SynthSetVolume(g.synth, g.volume);
  return 0;
}

bool Ready() {
  if (g.synth) return true;
  SetError(kNotInitialised, "no database loaded (init_MBR first)");
  return false;
}

// For 1000, v is 125, seg 2 and mant 15, giving 0xAF, and 0xFA after the XOR.
int ALaw(int16_t pcm) {
  int sign = pcm < 0 ? 0 : 0x80;
  // Without the limit, -32768 would give 4096 after the shift, and its mantissa would wrap from 15
  // to 0.
  int v = pcm < 0 ? std::min(-int(pcm), 32767) : pcm;
  v >>= 3;
  int seg = 0;
  for (int lim = 32; seg < 7 && v >= lim; lim <<= 1) ++seg;
  int mant = seg == 0 ? (v >> 1) & 0x0f : (v >> seg) & 0x0f;
  return ((sign | (seg << 4) | mant) ^ 0x55) & 0xff;
}

// For 1000, v is 1132, exp 3 and mant 1, giving 0x31, inverted to 0xCE.
int ULaw(int16_t pcm) {
  constexpr int kBias = 0x84, kClip = 32635;
  int sign = pcm < 0 ? 0x80 : 0;
  // The clip keeps v at 32767 or less. One more would set bit 15, which the mask never tests, and
  // the loudest samples would be coded with exponent 0.
  int v = std::min(pcm < 0 ? -int(pcm) : int(pcm), kClip) + kBias;
  int exp = 7;
  for (int mask = 0x4000; exp > 0 && !(v & mask); mask >>= 1) --exp;
  int mant = (v >> (exp + 3)) & 0x0f;
  return ~(sign | (exp << 4) | mant) & 0xff;
}

}  // namespace

extern "C" {

int init_MBR(char* database_path) {
  return Init(database_path, nullptr, nullptr);
}

int init_rename_MBR(char* database_path, char* rename, char* clone) {
  return Init(database_path, rename, clone);
}

void close_MBR(void) {
  Release();
}

void reset_MBR(void) {
  if (g.synth) mbr::SynthReset(g.synth);
  g.pending.clear();
  g.skipping = false;
  g.error = kNoError;
  g.error_text.clear();
}

// A line may be split between calls at any byte. A bad line does not stop the ones after it, but
// makes the result -1.
int write_MBR(char* lines) {
  if (!Ready()) return -1;
  const unsigned errors = g.error_count;
  for (const char* p = lines ? lines : ""; *p; ++p) {
    if (*p == '\n') {
      if (!g.skipping) HandleLine(g.pending);
      g.pending.clear();
      g.skipping = false;
    } else if (!g.skipping) {
      g.pending += *p;
      // The error is raised once per long line; the rest is dropped up to its newline, which ends
      // the skipping without a parse.
      if (g.pending.size() > mbr::kMaxLine) {
        SetError(kLineError, "line longer than 4096 characters");
        g.pending.clear();
        g.skipping = true;
      }
    }
  }
  return g.error_count == errors ? 1 : -1;
}

int flush_MBR(void) {
  if (!Ready()) return -1;
  if (!g.skipping && !g.pending.empty()) HandleLine(g.pending);
  g.pending.clear();
  g.skipping = false;
  mbr::SynthFlush(g.synth);
  return 1;
}

int read_MBR(short* buffer, int wanted) {
  if (!Ready()) return -1;
  if (!buffer || wanted <= 0) return 0;
  return mbr::SynthRead(g.synth, buffer, wanted);
}

int readtype_MBR(void* buffer, int wanted, AudioType type) {
  if (!Ready()) return -1;
  if (!buffer || wanted <= 0) return 0;
  if (type == LIN16) return mbr::SynthRead(g.synth, static_cast<int16_t*>(buffer), wanted);
  // Tested before SynthRead, so a refused request uses up no samples.
  if (type != LIN8 && type != ULAW && type != ALAW) {
    SetError(kLineError, "unknown sample type");
    return -1;
  }
  // The temporary buffer is capped at 1048576 samples, so a larger request is answered with fewer
  // than wanted.
  std::vector<int16_t> pcm(size_t(std::min(wanted, 1 << 20)));
  int n = mbr::SynthRead(g.synth, pcm.data(), int(pcm.size()));
  auto* out = static_cast<unsigned char*>(buffer);
  for (int i = 0; i < n; ++i) {
    // Eight-bit samples are unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767 becomes
    // 255.
    out[i] = type == LIN8   ? static_cast<unsigned char>((pcm[size_t(i)] >> 8) + 128)
             : type == ULAW ? static_cast<unsigned char>(ULaw(pcm[size_t(i)]))
                            : static_cast<unsigned char>(ALaw(pcm[size_t(i)]));
  }
  return n;
}

int lastError_MBR(void) {
  return g.error;
}

int lastErrorStr_MBR(char* buffer, int length) {
  return CopyText(g.error_text, buffer, length);
}

void setNoError_MBR(int no_error) {
  g.no_error = no_error != 0;
  if (g.synth) mbr::SynthSetNoError(g.synth, g.no_error);
}

int getNoError_MBR(void) {
  return g.no_error ? 1 : 0;
}

// The rate is not kept in State, unlike the volume: a call before init does nothing, and a new
// init does not carry it over.
void setFreq_MBR(int freq) {
  if (g.synth) mbr::SynthSetRate(g.synth, freq);
}

int getFreq_MBR(void) {
  return g.synth ? mbr::SynthRate(g.synth) : 0;
}

void setVolumeRatio_MBR(float ratio) {
  // NaN passes any clamp and would turn every sample into -32768.
  if (std::isnan(ratio)) {
    SetError(kBadValue, "volume ratio is not a number");
    return;
  }
  // The clamped value is what getVolumeRatio_MBR reports: 250 is kept as 100.
  g.volume = std::clamp(ratio, 0.0f, 100.0f);
  if (g.synth) mbr::SynthSetVolume(g.synth, g.volume);
}

float getVolumeRatio_MBR(void) {
  return g.volume;
}

int getVersion_MBR(char* buffer, int length) {
  return CopyText("FOLIANTE diphone synthesiser 1.0", buffer, length);
}

int getDatabaseInfo_MBR(char* buffer, int length, int index) {
  if (!Ready()) return -1;
  const mbr::Database& db = *g.db;
  std::string text;
  if (index == 0) {
    text = db.info;
  } else if (index == 1) {
    text = std::to_string(db.rate) + " samples/s, " + std::to_string(db.phonemes.size()) +
           " phonemes, " + std::to_string(db.diphones.size()) + " diphones";
  } else if (index == 2) {
    // Names added by cloning are not listed, since they are stored in aliases.
    for (const std::string& name : db.phonemes) text += (text.empty() ? "" : " ") + name;
  } else {
    return 0;
  }
  return CopyText(text, buffer, length);
}

void setParser_MBR(Parser*) {}

// The caller owns the result and frees it with close_Phone. A null name becomes an empty one.
Phone* init_Phone(char* name, float length_ms) {
  return new Phone{name ? name : "", length_ms, {}};
}

void reset_Phone(Phone* phone) {
  if (phone) phone->points.clear();
}

void close_Phone(Phone* phone) {
  delete phone;
}

// Points beyond kMaxPitchPoints are dropped without an error.
void appendf0_Phone(Phone* phone, float position_percent, float freq_hz) {
  if (phone && phone->points.size() < mbr::kMaxPitchPoints)
    phone->points.push_back(mbr::PitchPoint{position_percent, freq_hz});
}

}  // extern "C"
