// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of synthesised sound for the diphone synthesiser's tests:
// frame level, autocorrelation pitch, and a synthesis run over the
// generated database.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mbrola/database.h"
#include "mbrola/pho.h"
#include "mbrola/synth.h"

namespace mbrtest {

inline std::string DatabasePath() {
  std::string path = FOLIANTE_DATA_DIR;
  path.append("/mbrola/br4/br4");
  return path;
}

// The generated database, loaded once for all tests.
inline const mbr::Database& Br4() {
  static mbr::Database db;
  static bool loaded = [] {
    std::string error;
    bool ok = mbr::LoadDatabase(DatabasePath(), db, error);
    if (!ok) ADD_FAILURE() << error;
    return ok;
  }();
  (void)loaded;
  return db;
}

inline double Rms(const std::vector<int16_t>& x, long from, long n) {
  double e = 0;
  long count = 0;
  for (long i = from; i < from + n; ++i, ++count)
    if (i >= 0 && i < long(x.size())) e += double(x[size_t(i)]) * x[size_t(i)];
  return count ? std::sqrt(e / double(count)) : 0;
}

inline double Db(double a, double b) {
  return 20 * std::log10((a + 1e-9) / (b + 1e-9));
}

// Pitch of the frame [from, from + n) by normalised autocorrelation: the
// shortest lag whose correlation peaks within 85 % of the best (a multiple
// of the period correlates nearly as well as the period itself); 0 when the
// frame is not clearly periodic (best correlation under 0.75).
inline double F0(const std::vector<int16_t>& x, long from, long n, int rate) {
  const int lo = rate / 500, hi = rate / 60;
  std::vector<double> r(size_t(hi + 2), 0.0);
  for (int lag = lo - 1; lag <= hi + 1; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (long i = from; i + lag < from + n && i + lag < long(x.size()); ++i) {
      double a = x[size_t(i)], b = x[size_t(i + lag)];
      xy += a * b;
      xx += a * a;
      yy += b * b;
    }
    r[size_t(lag)] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
  }
  double best = 0;
  for (int lag = lo; lag <= hi; ++lag) best = std::max(best, r[size_t(lag)]);
  if (best < 0.75) return 0;
  for (int lag = lo; lag <= hi; ++lag) {
    const double v = r[size_t(lag)];
    if (v >= 0.85 * best && v >= r[size_t(lag - 1)] && v >= r[size_t(lag + 1)]) {
      // Parabolic interpolation of the peak for a fraction of a sample.
      const double a = r[size_t(lag - 1)], c = r[size_t(lag + 1)];
      const double den = a - 2 * v + c;
      const double shift = den != 0 ? 0.5 * (a - c) / den : 0;
      return double(rate) / (lag + shift);
    }
  }
  return 0;
}

struct Output {
  std::vector<int16_t> samples;
  std::vector<mbr::Join> joins;
  bool ok = true;
  std::string error;
};

// Synthesises phoneme lines (one utterance, then flushed) with the core.
inline Output Synthesise(const std::vector<std::string>& lines, double time_ratio = 1.0) {
  Output out;
  mbr::Synth* s = mbr::SynthCreate(&Br4());
  mbr::SynthSetTimeRatio(s, time_ratio);
  mbr::SynthTraceJoins(s, &out.joins);
  int16_t buf[4096];
  auto drain = [&] {
    int n;
    while ((n = mbr::SynthRead(s, buf, 4096)) > 0)
      out.samples.insert(out.samples.end(), buf, buf + n);
  };
  for (const std::string& line : lines) {
    mbr::PhoLine pho;
    if (!mbr::ParsePhoLine(line, '#', pho, out.error) ||
        (pho.kind == mbr::PhoLine::kPhone &&
         !mbr::SynthAddPhone(s, pho.name, pho.duration_ms, pho.points, out.error))) {
      out.ok = false;
      break;
    }
    drain();
  }
  mbr::SynthFlush(s);
  drain();
  mbr::SynthDestroy(s);
  return out;
}

}  // namespace mbrtest
