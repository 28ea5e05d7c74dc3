// SPDX-License-Identifier: GPL-3.0-or-later
// Waveform assembly for the built-in synthesiser: phonetic tokens cut into
// sound groups, units copied from the diphone database (or recorded WAVE
// files), shortened when unstressed, replaced when missing, and handed to
// the caller's sink a buffer at a time.
#include "diphone/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "audio/wav_data.h"
#include "diphone/translate.h"
#include "platform/dirs.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

constexpr int kBufferSize = 64000;
// Where a unit stands against its word's stressed syllable: units before and
// after it are shortened, the stressed group is said whole.
enum class StressMode { kAfterStress, kBeforeStress, kStressed };
// Duration factors: the shorter unit said for a missing one, a vowel before
// the glide it ends in, a group before a final "s".
constexpr double kReplacementFactor = 0.9;
constexpr double kBeforeGlideFactor = 0.6;
constexpr double kBeforeFinalSFactor = 0.7;
// Pauses after punctuation, in samples at 11025 Hz (about 0.36, 0.54 and
// 0.73 seconds).
constexpr int kCommaPause = 4000;
constexpr int kSemicolonPause = 6000;
constexpr int kFullStopPause = 8000;
constexpr int kHeaderSize = kWavHeaderSize;
constexpr int kMaxSamples = kBufferSize - kHeaderSize;
constexpr int kRecordSize = 15;
constexpr int kMaxNameLength = 8;
constexpr size_t kMaxToken = 40;
constexpr size_t kMaxGroup = 12;
constexpr uint8_t kSilence = 128;
// Paths on this system are far longer than the 80 characters the settings
// were once limited to; a cut path could only fail to open.
constexpr size_t kPathCapacity = 4096;

SynthSpeedSettings g_settings;
std::string g_letters_dir;
std::string g_diphone_dir;
// Every database a start has read, index and samples whole, kept for the
// whole run: a speed change back to a database read before reads nothing.
// A file changed since it was read (size or time) is read again.
struct Database {
  std::string base;  // path without ".IND" or ".DIF"
  platform::FileStamp index_stamp, data_stamp;
  std::vector<uint8_t> index, data;
};
std::vector<std::unique_ptr<Database>> g_databases;
const Database* g_database = nullptr;
std::vector<uint8_t> g_buffer;
int g_write = kHeaderSize;
int g_flushed = 0;  // samples played from this SpeakPhonetic's earlier buffers
int g_decayed = 0;  // write position where the last DecayTail ended
// The sink of the SpeakPhonetic under way; null between calls.
SynthSink g_sink = nullptr;
UnitObserver g_observer = nullptr;
WordObserver g_word_observer = nullptr;
std::minstd_rand g_noise{20240518u};

void Observe(std::string_view name, int depth, UnitOutcome outcome) {
  if (g_observer) g_observer(name, depth, outcome);
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool IsConsonant(char c) {
  return c != 0 && std::strchr("bcdfgjklmnpqrstvxz", c) != nullptr;
}
bool IsVowelLike(char c) {
  return c != 0 && std::strchr("aeiouAEIOUwy", c) != nullptr;
}
bool IsSemivowel(char c) {
  return c == 'w' || c == 'y';
}
bool IsStressLetter(char c) {
  return c != 0 && std::strchr("AEIOU", c) != nullptr;
}

void FlushOutput() {
  if (g_write <= kHeaderSize) return;
  MakeWavHeader(g_buffer.data(), g_write - kHeaderSize, 11025, 1, 8);
  if (g_sink) g_sink(g_buffer.data());
  g_flushed += g_write - kHeaderSize;
  g_write = kHeaderSize;
  g_decayed = 0;
}

// The sink has done with a full buffer when it returns: it is filled again.
void EnsureRoom(int n) {
  if (g_write + n >= kBufferSize) FlushOutput();
}

void Append(const uint8_t* samples, int n) {
  std::memcpy(g_buffer.data() + g_write, samples, n);
  g_write += n;
}

// A word whose sound is followed by silence dies away over its last 30 ms
// (a squared raised cosine, so that even a loud vowel is near silence for
// its last milliseconds) instead of stopping in the middle of a wave, which
// is heard as a click. Nothing before `g_decayed`, where the last decay
// ended, is faded again.
constexpr int kDecay = 330;
constexpr int kQuietTrail = 4;
void DecayTail() {
  // A unit may end in a quiet trail of its own (under 4 steps of 128);
  // the sound before it is what dies away, and the trail becomes silence.
  const int floor = std::max(g_decayed, kHeaderSize);
  int sound_end = g_write;
  while (sound_end > floor && std::abs(g_buffer[sound_end - 1] - kSilence) < kQuietTrail)
    --sound_end;
  std::fill(g_buffer.begin() + sound_end, g_buffer.begin() + g_write, kSilence);
  g_decayed = g_write;
  if (sound_end == floor) return;
  const int n = std::min(kDecay, sound_end - kHeaderSize);
  uint8_t* end = g_buffer.data() + sound_end;
  for (int k = 0; k < n; ++k) {
    const double rise = 0.5 - 0.5 * std::cos(M_PI * k / kDecay);
    const double gain = rise * rise;
    uint8_t& v = end[-1 - k];
    v = static_cast<uint8_t>(kSilence + std::lround((v - kSilence) * gain));
  }
}

// A unit that begins with silence (the closure of a stop) ends the sound
// before it as a pause would.
constexpr int kSilentStart = 55;
bool StartsSilent(const uint8_t* samples, int n) {
  if (n < kSilentStart) return false;
  return std::all_of(samples, samples + kSilentStart,
                     [](uint8_t v) { return std::abs(v - kSilence) <= 1; });
}
// Set at the "[" of every word until its first unit is copied.
bool g_word_start = false;

void AddSilence(int n) {
  static const std::vector<uint8_t> block(100, kSilence);
  for (int i = 0; i < n / 100; ++i) {
    EnsureRoom(100);
    Append(block.data(), 100);
  }
}

void AddNoise() {
  EnsureRoom(300);
  std::uniform_int_distribution<int> spread(0, 79);
  for (int i = 0; i < 300; ++i) g_buffer[g_write++] = static_cast<uint8_t>(88 + spread(g_noise));
}

uint32_t Little(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Byte order of the index: a name that is the beginning of another comes
// first.
int CompareName(const uint8_t* record, const std::string& key) {
  int length = std::min<int>(record[0], kMaxNameLength);
  int common = std::min<int>(length, key.size());
  int c = std::memcmp(record + 1, key.data(), common);
  if (c != 0) return c;
  return length - static_cast<int>(key.size());
}

const uint8_t* FindRecord(const std::string& key) {
  const std::vector<uint8_t>& index = g_database->index;
  int low = 0, high = static_cast<int>(index.size() / kRecordSize) - 1;
  while (low <= high) {
    int mid = low + (high - low) / 2;
    const uint8_t* record = index.data() + mid * kRecordSize;
    int c = CompareName(record, key);
    if (c == 0) return record;
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return nullptr;
}

// A shortened unit ends where its wave crosses the middle going up, as
// every unit of the database starts and ends, so that it meets the next unit
// at the same phase: no step, and no fade to make a dip. Without such a
// point within a pitch period of the cut, it ends at the cut.
constexpr int kCrossingSearch = 165;
int CrossingBefore(const uint8_t* samples, int n) {
  for (int i = n - 1; i > 0 && i >= n - kCrossingSearch; --i)
    if (samples[i - 1] < kSilence && samples[i] >= kSilence) return i;
  return n;
}

bool CopyDiphone(const std::string& name, StressMode mode, double f) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(platform::AsciiUpper(c));
  if (!g_database) return false;
  const uint8_t* record = FindRecord(key);
  if (!record) return false;
  int length = static_cast<int>(Little(record + 9, 2));
  uint32_t offset = Little(record + 11, 4);
  // In 64 bits: any cut and floor an int holds, without wrapping round.
  long long t = length;
  if (mode != StressMode::kStressed && name.size() >= 3) {
    t = length - static_cast<long long>(g_settings.DiphoneCut);
    if (t < g_settings.DiphoneFloor) t = std::min(length, g_settings.DiphoneFloor);
  }
  // Halves go to the even number (the default rounding mode). A negative
  // cut must not reach into the next unit's samples.
  const double scaled = std::nearbyint(static_cast<double>(t) * f);
  const int n =
      static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(std::min(length, kMaxSamples))));
  // A record that points past the end of the samples gives what is there.
  const std::vector<uint8_t>& data = g_database->data;
  int got = offset < data.size() ? static_cast<int>(std::min<size_t>(n, data.size() - offset)) : 0;
  // Before the buffer may be played: the word before dies away in it.
  if (g_word_start && StartsSilent(data.data() + offset, got)) DecayTail();
  g_word_start = false;
  EnsureRoom(n);
  if (got > 0) {
    std::memcpy(g_buffer.data() + g_write, data.data() + offset, got);
    if (got < length) got = CrossingBefore(g_buffer.data() + g_write, got);
    g_write += got;
  }
  return true;
}

// The suite's files were named on a system that ignores case: "_65.WAV"
// is the unit "_65", and DIFONES=ptbr names PTBR.IND. The exact name when
// no file has it in any case, so that the failure names what was asked for.
std::string FileAnyCase(const std::string& path) {
  std::string found = platform::ExistingFileAnyCase(path);
  return found.empty() ? path : found;
}

bool CopyRecordedUnit(const std::string& name) {
  std::FILE* f = std::fopen(FileAnyCase(g_letters_dir + name + ".wav").c_str(), "rb");
  if (!f) return false;
  WavFile reader = WavFileAt(f);
  WavFormat format;
  uint32_t size = 0;
  const bool found =
      ReadWavHeader(FileSource(reader), format, size, WavChunkPad::kOddPadded) && size > 0;
  if (found) {
    std::vector<uint8_t> samples(std::min<uint32_t>(size, kMaxSamples));
    samples.resize(std::fread(samples.data(), 1, samples.size(), f));
    const int got = static_cast<int>(samples.size());
    // Before the buffer may be played: the word before dies away in it.
    if (g_word_start && StartsSilent(samples.data(), got)) DecayTail();
    g_word_start = false;
    EnsureRoom(static_cast<int>(std::min<uint32_t>(size, kMaxSamples)));
    Append(samples.data(), got);
  }
  std::fclose(f);
  return found;
}

void SpeakUnit(const std::string& name_in, StressMode mode, double f, int depth) {
  std::string name = name_in.substr(0, kMaxGroup);
  bool found = name[0] == '_' ? CopyRecordedUnit(name) : CopyDiphone(name, mode, f);
  if (found) return Observe(name, depth, UnitOutcome::kFound);
  size_t n = name.size();
  if (n <= 2) {
    Observe(name, depth, UnitOutcome::kNoise);
    return AddNoise();
  }
  auto ends_with = [&name, n](const char* tail) {
    size_t k = std::strlen(tail);
    return n >= k && name.compare(n - k, k, tail) == 0;
  };
  if (IsVowelLike(name.back())) {
    Observe(name, depth, UnitOutcome::kReplaced);
    SpeakUnit(name.substr(0, n - 1), mode, f * kReplacementFactor, depth + 1);
    SpeakUnit(std::string("$") + name.back(), mode, f, depth + 1);
  } else if (ends_with("CIRC") && n >= 7) {
    Observe(name, depth, UnitOutcome::kReplaced);
    SpeakUnit(name.substr(0, n - 5), mode, f * kReplacementFactor, depth + 1);
    SpeakUnit("$" + name.substr(n - 5), mode, f, depth + 1);
  } else if (ends_with("TIL")) {
    Observe(name, depth, UnitOutcome::kReplaced);
    std::string base = name.substr(0, n - 3);
    char last = base.back();
    if (last == 'I' || last == 'U' || last == 'i' || last == 'u')
      SpeakUnit(base, mode, f * kReplacementFactor, depth + 1);
    else
      SpeakUnit(base + "CIRC", StressMode::kStressed, f * kReplacementFactor, depth + 1);
    SpeakUnit("$nn", StressMode::kBeforeStress, kReplacementFactor, depth + 1);
  } else {
    Observe(name, depth, UnitOutcome::kLeftOut);
  }
}

// The first consonant of a cluster (the p of pra), held back by SpeakSegment
// for the group after it: said with that group's first unit when the
// database has the two as one unit ($PRA), alone before it otherwise.
std::string g_onset;

void SpeakUnitWithOnset(const std::string& unit, StressMode mode, double f) {
  std::string onset;
  onset.swap(g_onset);
  if (!onset.empty()) {
    std::string joined = "$" + onset + unit.substr(1);
    for (char& c : joined) c = static_cast<char>(platform::AsciiUpper(c));
    if (unit.size() > 1 && g_database && FindRecord(joined))
      return SpeakUnit("$" + onset + unit.substr(1), mode, f, 0);
    SpeakUnit("$" + onset, mode, 1.0, 0);
  }
  if (unit.size() > 1) SpeakUnit(unit, mode, f, 0);
}

void SpeakGroup(std::string s, double f, StressMode& stress) {
  if (s.size() > kMaxGroup) s.resize(kMaxGroup);
  if (s.empty()) return;
  if (s[0] == '_') {
    if (s.size() < 2) return;
    SpeakUnit("_" + std::to_string(static_cast<unsigned char>(s[1])), stress, f, 0);
    return;
  }
  std::string unit = "$";
  bool stressed = false;
  for (char c : s) {
    if (IsStressLetter(c)) {
      stressed = true;
      stress = StressMode::kStressed;
    }
    if (c == '^') {
      SpeakUnitWithOnset(unit + "CIRC", stress, f);
      unit = "$";
    } else if (c == '~') {
      SpeakUnitWithOnset(unit + "TIL", stress, f);
      unit = "$";
    } else if (unit.size() < kMaxGroup) {
      unit += c;
    }
  }
  if (unit.size() > 1) SpeakUnitWithOnset(unit, stress, f);
  if (stressed) stress = StressMode::kAfterStress;
}

void SpeakSegment(const std::string& s, double f, StressMode& stress) {
  size_t n = s.size();
  if (n == 0) return;
  if (n == 1) return SpeakGroup(s, f, stress);
  auto begins = [&s](const char* head) { return s.rfind(head, 0) == 0; };
  if (n > 2 && IsConsonant(s[0]) && IsConsonant(s[1]) && !begins("dj") && !begins("nh") &&
      !begins("rr") && !begins("ks") && !begins("tch")) {
    // Before r or l the consonant waits for the group after it.
    if ((s[1] == 'r' || s[1] == 'l') && IsVowelLike(s[2])) {
      g_onset = s.substr(0, 1);
      SpeakSegment(s.substr(1), f, stress);
      if (!g_onset.empty()) SpeakUnitWithOnset("$", stress, 1.0);
      return;
    }
    SpeakGroup(s.substr(0, 1), 1.0, stress);
    return SpeakSegment(s.substr(1), f, stress);
  }
  if (n > 2 && s.compare(n - 2, 2, "rr") == 0) {
    SpeakSegment(s.substr(0, n - 2), f, stress);
    return SpeakGroup("rr", f, stress);
  }
  if (n > 2 && IsConsonant(s[n - 1])) {
    SpeakSegment(s.substr(0, n - 1), f, stress);
    return SpeakSegment(s.substr(n - 1), f, stress);
  }
  if (IsSemivowel(s[n - 1])) {
    char before = s[n - 2];
    if (IsVowelLike(before) && n > 2) {
      SpeakSegment(s.substr(0, n - 1), kBeforeGlideFactor, stress);
      return SpeakGroup(s.substr(n - 2), f, stress);
    }
    if ((before == '^' || before == '~') && n >= 3) {
      if (n > 3) {
        if (before == '~')
          SpeakSegment(s.substr(0, n - 2) + "^", kBeforeGlideFactor, stress);
        else
          SpeakSegment(s.substr(0, n - 1), kBeforeGlideFactor, stress);
      }
      return SpeakGroup(std::string{s[n - 3], s[n - 1], s[n - 2]}, f, stress);
    }
  }
  if (s != "_s" && s[n - 1] == 's') {
    SpeakSegment(s.substr(0, n - 1), kBeforeFinalSFactor, stress);
    return SpeakGroup("s", f, stress);
  }
  SpeakGroup(s, f, stress);
}

std::string NextPhoneticToken(std::string_view text, size_t& pos, StressMode& stress) {
  if (pos < text.size() && text[pos] == '[') {
    stress = StressMode::kBeforeStress;
    g_word_start = true;
    ++pos;
  }
  std::string token;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != ']') {
    char c = text[pos];
    if (c == '/') {
      if (token.size() > 8) break;
    } else if (c == '_') {
      ++pos;
      token += '_';
      if (pos < text.size()) token += text[pos];
    } else if (c == '|') {
      token = "_TRACO";
    } else if (token.size() < kMaxToken) {
      token += c;
    }
    ++pos;
  }
  ++pos;
  if (token.size() == 2 && token[0] == '_') {
    int pause = 0;
    switch (token[1]) {
      case ',':
        pause = kCommaPause;
        break;
      case '.':
      case ':':
        pause = kFullStopPause;
        break;
      case ';':
        pause = kSemicolonPause;
        break;
    }
    if (pause) {
      token.clear();
      DecayTail();
      AddSilence(pause);
    }
  }
  return token;
}

// The database of `base` in memory, read now unless it was read before and
// has not changed; null when either file cannot be read.
const Database* LoadDatabase(const std::string& base) {
  const std::string index_path = FileAnyCase(base + ".IND");
  const std::string data_path = FileAnyCase(base + ".DIF");
  platform::FileStamp index_stamp, data_stamp;
  if (!platform::StampOfFile(index_path, index_stamp) ||
      !platform::StampOfFile(data_path, data_stamp))
    return nullptr;
  Database* d = nullptr;
  for (const auto& known : g_databases) {
    if (known->base == base) d = known.get();
  }
  if (d && d->index_stamp == index_stamp && d->data_stamp == data_stamp) return d;
  std::string index, data;
  if (!platform::ReadWholeFile(index_path, index) || !platform::ReadWholeFile(data_path, data))
    return nullptr;
  if (!d) {
    g_databases.push_back(std::make_unique<Database>());
    d = g_databases.back().get();
    d->base = base;
  }
  d->index_stamp = index_stamp;
  d->data_stamp = data_stamp;
  d->index.assign(index.begin(), index.end());
  d->data.assign(data.begin(), data.end());
  return d;
}

std::string ReadDirectorySetting(const char* key, const char* folder) {
  return platform::GetProfileString("AUDIRA.INI", "TRADUTOR", key,
                                    platform::DataDirectory() + "/som/" + folder, kPathCapacity);
}

// What the last start could not find (a folder or a file; empty when no
// database is named).
std::string g_missing;

}  // namespace

void SetSynthSpeedSettings(const SynthSpeedSettings& settings) {
  g_settings = settings;
  if (g_settings.DatabaseName.size() > kMaxNameLength)
    g_settings.DatabaseName.resize(kMaxNameLength);
  // A gap between words is a pause, not a silence that never ends.
  g_settings.WordGap = std::clamp(g_settings.WordGap, 0, 2 * 11025);
}

void SetUnitObserver(UnitObserver observer) {
  g_observer = observer;
}
void SetWordObserver(WordObserver observer) {
  g_word_observer = observer;
}
int SynthSamplesWritten() {
  return g_flushed + g_write - kHeaderSize;
}

const std::string& SynthMissing() {
  return g_missing;
}

const std::string& SynthLettersDirectory() {
  return g_letters_dir;
}

int SynthStart() {
  SynthStop();
  g_missing.clear();
  auto missing = [](const std::string& what, int code) {
    g_missing = what;
    return code;
  };
  std::string letters = ReadDirectorySetting("dirLetras", "letras");
  if (!platform::IsDirectory(letters)) return missing(letters, 1);
  g_letters_dir = WithSlash(letters);
  std::string diphones = ReadDirectorySetting("DIRDIFONES", "difones");
  if (!platform::IsDirectory(diphones)) return missing(diphones, 1);
  g_diphone_dir = WithSlash(diphones);
  if (g_settings.DatabaseName.empty()) return missing({}, 1);
  const std::string base = g_diphone_dir + g_settings.DatabaseName;
  g_database = LoadDatabase(base);
  if (!g_database) {
    // Name the file that is really lacking, the samples when the index is there.
    const std::string index = FileAnyCase(base + ".IND");
    return missing(platform::IsRegularFile(index) ? FileAnyCase(base + ".DIF") : index, 1);
  }
  const std::string rules = FileAnyCase(g_diphone_dir + "regras.rgr");
  if (!LoadRules(rules)) return missing(rules, 2);
  const std::string exceptions = FileAnyCase(g_diphone_dir + "portug.exc");
  if (!LoadExceptions(exceptions)) return missing(exceptions, 2);
  g_buffer.assign(kBufferSize, 0);
  g_write = kHeaderSize;
  return 0;
}

void SynthStop() {
  g_buffer.clear();
  g_buffer.shrink_to_fit();
  FreeRules();
  g_database = nullptr;
}

void SynthPreload(const std::vector<std::string>& names) {
  if (g_diphone_dir.empty()) return;
  for (const std::string& name : names) {
    if (!name.empty()) LoadDatabase(g_diphone_dir + name.substr(0, kMaxNameLength));
  }
}

void SpeakPhonetic(std::string_view phonetic, SynthSink sink) {
  if (g_buffer.empty()) return;
  g_sink = sink;
  g_write = kHeaderSize;
  g_flushed = 0;
  g_decayed = 0;
  g_word_start = false;
  g_onset.clear();
  // Every word starts afresh at its "["; the first one may have none.
  StressMode stress = StressMode::kBeforeStress;
  size_t pos = 0;
  while (pos < phonetic.size()) {
    std::string token = NextPhoneticToken(phonetic, pos, stress);
    SpeakSegment(token, 1.0, stress);
    if (g_word_observer && pos <= phonetic.size() && phonetic[pos - 1] == ']')
      g_word_observer(SynthSamplesWritten());
    if (pos < phonetic.size() && phonetic[pos - 1] != ' ' && g_settings.WordGap >= 100) {
      DecayTail();
      AddSilence(g_settings.WordGap);
    }
  }
  DecayTail();
  FlushOutput();
  g_sink = nullptr;
}
