// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the database loader: any bytes as a database file. The
// checksum would turn away nearly every mutation before the fields are
// read, so for inputs of an odd size the target writes the right checksum
// into them first (even sizes keep theirs, so the check itself is fuzzed
// too); a database the loader accepts is then synthesised from.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mbrola/database.h"
#include "mbrola/synth.h"

namespace {

uint32_t Checksum(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  if (image.size() >= mbr::kHeaderSize && (image.size() & 1)) {
    uint32_t sum = Checksum(image.data() + mbr::kHeaderSize, image.size() - mbr::kHeaderSize);
    for (int i = 0; i < 4; ++i) image[44 + size_t(i)] = uint8_t(sum >> (8 * i));
  }
  mbr::Database db;
  std::string error;
  if (!mbr::ParseDatabase(image.data(), image.size(), db, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (mbr::FindPhoneme(db, "_") < 0) return 0;
  mbr::Synth* s = mbr::SynthCreate(&db);
  mbr::SynthSetNoError(s, true);
  int16_t buf[1024];
  for (size_t k = 0; k < db.phonemes.size() && k < 8; ++k) {
    if (!mbr::SynthAddPhone(s, db.phonemes[k], 40, {{50, 150}}, error)) std::abort();
    while (mbr::SynthRead(s, buf, 1024) > 0) {
    }
  }
  mbr::SynthFlush(s);
  while (mbr::SynthRead(s, buf, 1024) > 0) {
  }
  mbr::SynthDestroy(s);
  return 0;
}
