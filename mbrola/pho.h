// SPDX-License-Identifier: GPL-3.0-or-later
// One line of phoneme input: "NAME DURATION_MS [POSITION_PERCENT PITCH_HZ]...",
// a ";" comment (";;" comments may carry the ratio commands T= and F=), or
// the flush character alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbr {

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxPitchPoints = 256;
constexpr double kMaxDurationMs = 60000;

struct PitchPoint {
  double position;  // percent of the phoneme, 0 to 100
  double hz;
};

struct PhoLine {
  enum Kind { kEmpty, kPhone, kFlush, kTimeRatio, kFreqRatio };
  Kind kind = kEmpty;
  std::string name;
  double duration_ms = 0;
  std::vector<PitchPoint> points;  // sorted by position
  double ratio = 1;                // kTimeRatio, kFreqRatio
};

// Parses one line (without its line end). On a malformed line returns false
// with the reason in `error`.
bool ParsePhoLine(std::string_view line, char flush_char, PhoLine& out, std::string& error);

}  // namespace mbr
