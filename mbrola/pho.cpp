// SPDX-License-Identifier: GPL-3.0-or-later
// Phoneme line parsing. Numbers are read with from_chars so that the
// program's locale (a decimal comma in Portuguese) never changes them.
#include "mbrola/pho.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mbr {
namespace {

// CR counts as a blank, so a line ending in CR LF does not leave the CR stuck to its last word.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The words are views into `s`, so they last only as long as the caller's text. Blank text gives
// an empty list.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// The whole word must be a number: "100ms" fails because `end` stops at the "m".
bool Number(std::string_view word, double& value) {
  const char* first = word.data();
  const char* last = first + word.size();
  // from_chars takes a leading "-" but not a "+".
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  // from_chars also accepts "inf" and "nan"; a NaN would slip through the callers' range checks,
  // as every such comparison with it is false.
  return ec == std::errc() && end == last && std::isfinite(value);
}

bool Fail(std::string& error, std::string why, std::string_view word) {
  error = std::move(why);
  if (!word.empty()) {
    error += ": \"";
    error += word.substr(0, 40);
    error += word.size() > 40 ? "...\"" : "\"";
  }
  return false;
}

// ";; T=1.5" and ";; F=0.8" change the time and pitch ratios.
void RatioCommand(std::string_view comment, PhoLine& out) {
  // `out` holds one ratio, so the last good word wins: ";; T=1.5 F=0.8" yields only kFreqRatio
  // 0.8.
  for (std::string_view w : Words(comment)) {
    if (w.size() < 3 || w[1] != '=' || (w[0] != 'T' && w[0] != 'F')) continue;
    double v;
    // A bad or out-of-range ratio is passed over without an error, as the text may be an ordinary
    // comment.
    if (!Number(w.substr(2), v) || v < 0.05 || v > 20) continue;
    out.kind = w[0] == 'T' ? PhoLine::kTimeRatio : PhoLine::kFreqRatio;
    out.ratio = v;
  }
}

}  // namespace

bool ParsePhoLine(std::string_view line, char flush_char, PhoLine& out, std::string& error) {
  out = PhoLine{};
  if (line.size() > kMaxLine) return Fail(error, "line longer than 4096 characters", {});
  size_t comment = line.find(';');
  std::string_view body = line.substr(0, comment);
  std::vector<std::string_view> words = Words(body);
  if (words.empty()) {
    if (comment != std::string_view::npos && line.substr(comment).starts_with(";;"))
      RatioCommand(line.substr(comment + 2), out);
    return true;
  }
  // Tested before the phoneme checks, which would refuse a lone word for want of a duration.
  if (words.size() == 1 && words[0].size() == 1 && words[0][0] == flush_char) {
    out.kind = PhoLine::kFlush;
    return true;
  }
  // Seven characters at most, matching the database's 8-byte name field with its closing zero.
  if (words[0].size() >= 8) return Fail(error, "phoneme name too long", words[0]);
  if (words.size() < 2) return Fail(error, "phoneme without a duration", words[0]);
  double duration;
  if (!Number(words[1], duration)) return Fail(error, "bad duration", words[1]);
  if (duration < 0) return Fail(error, "negative duration", words[1]);
  if (duration > kMaxDurationMs) return Fail(error, "duration longer than a minute", words[1]);
  // Name, duration and whole pairs make an even count: "a 100 50 120" has four words, "a 100 50"
  // only three.
  if (words.size() % 2 != 0) return Fail(error, "pitch position without a pitch", words.back());
  if ((words.size() - 2) / 2 > kMaxPitchPoints)
    return Fail(error, "more than 256 pitch points", {});
  out.points.reserve((words.size() - 2) / 2);
  for (size_t i = 2; i + 1 < words.size(); i += 2) {
    PitchPoint p;
    if (!Number(words[i], p.position)) return Fail(error, "bad pitch position", words[i]);
    if (p.position < 0 || p.position > 100)
      return Fail(error, "pitch position outside 0 to 100", words[i]);
    if (!Number(words[i + 1], p.hz)) return Fail(error, "bad pitch", words[i + 1]);
    if (p.hz < 0 || p.hz > 2000) return Fail(error, "pitch outside 0 to 2000 Hz", words[i + 1]);
    out.points.push_back(p);
  }
  // SynthAddPhone pushes a point that goes back in time up to the last one's time, so order
  // matters here. Being stable, the sort keeps points at one position as written, which allows a
  // pitch jump.
  std::stable_sort(
      out.points.begin(), out.points.end(),
      [](const PitchPoint& a, const PitchPoint& b) { return a.position < b.position; });
  // Set only after every check, so a refused line leaves the kind at kEmpty.
  out.kind = PhoLine::kPhone;
  out.name = std::string(words[0]);
  out.duration_ms = duration;
  return true;
}

}  // namespace mbr
