// SPDX-License-Identifier: GPL-3.0-or-later
// A small diphone database made in memory, for the tests and fuzz targets
// that need one without the generated br4: the phonemes "_", "a" and "s"
// ("A" another name for "a"), every pair but "_-_" and "s-s" (missing on
// purpose), each diphone 2400 samples of a 100 Hz sine with pitch marks
// every 160 samples, voiced but where "s" ends it.
#pragma once

#include <cmath>
#include <cstdint>

#include "mbrola/database.h"

namespace mbrtest {

inline mbr::Database SmallDatabase() {
  mbr::Database db;
  db.rate = 16000;
  db.natural_f0 = 100;
  db.phonemes = {"_", "a", "s"};
  db.aliases = {{"A", 1}};
  for (uint16_t l = 0; l < 3; ++l) {
    for (uint16_t r = 0; r < 3; ++r) {
      if ((l == 0 && r == 0) || (l == 2 && r == 2)) continue;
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
  db.info = "small test database";
  return db;
}

}  // namespace mbrtest
