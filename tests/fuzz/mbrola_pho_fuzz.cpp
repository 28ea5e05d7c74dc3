// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for phoneme input: the bytes are lines for the phoneme line
// reader and the synthesiser behind it, over the small test database
// (three phonemes, sine-wave diphones), with every setting the first byte
// chooses. Samples are read as they come; nothing may crash, hang or read
// outside the database.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mbrola/database.h"
#include "mbrola/pho.h"
#include "mbrola/synth.h"
#include "tests/mbrola/small_database.h"

namespace {

mbr::Database MakeDatabase() {
  const mbr::Database db = mbrtest::SmallDatabase();
  std::vector<uint8_t> image = mbr::SerializeDatabase(db);
  mbr::Database loaded;
  std::string error;
  if (!mbr::ParseDatabase(image.data(), image.size(), loaded, error)) std::abort();
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mbr::Database db = MakeDatabase();
  if (size == 0) return 0;
  mbr::Synth* s = mbr::SynthCreate(&db);
  const uint8_t settings = data[0];
  mbr::SynthSetNoError(s, settings & 1);
  mbr::SynthSetRate(s, (settings & 2) ? 8000 : 16000);
  mbr::SynthSetTimeRatio(s, (settings & 4) ? 0.3 : 1.0);
  mbr::SynthSetFreqRatio(s, (settings & 8) ? 3.0 : 1.0);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  int16_t buf[512];
  int64_t total = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
    mbr::PhoLine pho;
    std::string error;
    if (!mbr::ParsePhoLine(line, '#', pho, error)) {
      if (error.empty()) std::abort();
      continue;
    }
    if (pho.kind == mbr::PhoLine::kPhone) {
      for (const mbr::PitchPoint& p : pho.points)
        if (!(p.position >= 0 && p.position <= 100)) std::abort();
      // Keep a run short: at most a minute of sound in all.
      if (pho.duration_ms > 2000) pho.duration_ms = 2000;
      if (!mbr::SynthAddPhone(s, pho.name, pho.duration_ms, pho.points, error) && error.empty())
        std::abort();
    } else if (pho.kind == mbr::PhoLine::kFlush) {
      mbr::SynthFlush(s);
    } else if (pho.kind == mbr::PhoLine::kTimeRatio) {
      mbr::SynthSetTimeRatio(s, pho.ratio);
    } else if (pho.kind == mbr::PhoLine::kFreqRatio) {
      mbr::SynthSetFreqRatio(s, pho.ratio);
    }
    int n;
    while ((n = mbr::SynthRead(s, buf, 512)) > 0) total += n;
    if (total > 16000 * 120) break;
  }
  mbr::SynthFlush(s);
  int n;
  while ((n = mbr::SynthRead(s, buf, 512)) > 0) total += n;
  mbr::SynthDestroy(s);
  return 0;
}
