// SPDX-License-Identifier: GPL-3.0-or-later
// The diphone database: its file format (FORMAT.md beside this file), the
// loader that checks every field before anything uses it, and the writer
// the generator uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mbr {

constexpr char kMagic[8] = {'F', 'O', 'L', 'D', 'I', 'P', 'H', '1'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 48;
constexpr size_t kNameSize = 8;  // a phoneme name and its terminating zero
constexpr uint32_t kMaxPhonemes = 255;
constexpr uint32_t kMaxSamples = 1u << 27;
constexpr uint32_t kMarkVoiced = 0x80000000u;

struct Diphone {
  uint16_t left = 0, right = 0;  // phoneme indices
  uint16_t flags = 0;            // kSubstitute: sound taken from another pair
  uint32_t sample_offset = 0, length = 0;
  // Within the diphone's samples: where it begins (middle of the left
  // phoneme), the boundary of the two phonemes, where it ends (middle of the
  // right phoneme). Samples outside [begin, end) are margin for the grains.
  uint32_t begin = 0, centre = 0, end = 0;
  uint32_t mark_offset = 0, mark_count = 0;
};
constexpr uint16_t kSubstitute = 1;

struct Alias {
  std::string name;
  uint32_t target = 0;
};

struct Database {
  uint32_t rate = 16000;
  double natural_f0 = 100.0;  // Hz, the pitch the sound was recorded at
  std::vector<std::string> phonemes;
  std::vector<Alias> aliases;
  std::vector<Diphone> diphones;
  std::vector<uint32_t> marks;  // pitch marks: position | kMarkVoiced
  std::vector<int16_t> samples;
  std::string info;
  // Filled by the loader: diphone index by left * count + right, -1 = none.
  std::vector<int32_t> table;
};

// Reads and checks a database file. On failure returns false with the
// reason in `error`.
bool LoadDatabase(const std::string& path, Database& db, std::string& error);
// The same check on a file image already in memory.
bool ParseDatabase(const uint8_t* data, size_t size, Database& db, std::string& error);
std::vector<uint8_t> SerializeDatabase(const Database& db);

// The phoneme index for a name (aliases included), or -1.
int FindPhoneme(const Database& db, const std::string& name);
// The diphone for two phonemes, or nullptr.
const Diphone* FindDiphone(const Database& db, int left, int right);

}  // namespace mbr
