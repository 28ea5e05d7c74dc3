// Fuzz target for phoneme input: the bytes are lines for the phoneme line
// reader and the synthesiser behind it, over a small database made here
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

namespace {

mbr::Database MakeDatabase() {
  mbr::Database db;
  db.rate = 16000;
  db.natural_f0 = 100;
  db.phonemes = {"_", "a", "s"};
  db.aliases = {{"A", 1}};
  for (uint16_t l = 0; l < 3; ++l) {
    for (uint16_t r = 0; r < 3; ++r) {
      if ((l == 0 && r == 0) || (l == 2 && r == 2)) continue;  // s-s missing on purpose
      mbr::Diphone d;
      d.left = l;
      d.right = r;
      d.sample_offset = uint32_t(db.samples.size());
      d.length = 2400;
      d.begin = 400;
      d.centre = 1200;
      d.end = 2000;
      d.mark_offset = uint32_t(db.marks.size());
      for (uint32_t m = 60; m < d.length; m += 160)
        db.marks.push_back(m | (r == 2 ? 0 : mbr::kMarkVoiced));
      d.mark_count = uint32_t(db.marks.size()) - d.mark_offset;
      for (uint32_t k = 0; k < d.length; ++k)
        db.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * 100 * k / 16000.0 + l)));
      db.diphones.push_back(d);
    }
  }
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
