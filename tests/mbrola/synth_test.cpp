// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesiser's sound, measured on the generated database: pitch follows
// the pitch points, length is the sum of the durations, joins show no step
// or notch, and every pair of the phoneme set is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mbrola/phonemes.h"
#include "mbrola_test_util.h"

namespace {

using mbrtest::Br4;
using mbrtest::Synthesise;

constexpr int kRate = 16000;

bool Steady(const std::string& ph) {
  int i = mbr::FindPhonemeInfo(ph.c_str());
  return i >= 0 && (mbr::kPhonemes[i].kind == mbr::PhonemeKind::kVowel ||
                    mbr::kPhonemes[i].kind == mbr::PhonemeKind::kGlide || ph == "m" || ph == "n" ||
                    ph == "l" || ph == "J");
}

// The largest step from one sample to the next in [from, from + n).
double LargestStep(const std::vector<int16_t>& x, long from, long n) {
  double top = 0;
  for (long i = std::max(from, 1L); i < from + n && i < long(x.size()); ++i)
    top = std::max(top, std::abs(double(x[size_t(i)]) - x[size_t(i - 1)]));
  return top;
}

struct Phon {
  std::string name;
  double ms;
};

// Lines for the phonemes with pitch points at both ends of every phoneme,
// taken from `contour` (Hz at a time in ms).
std::vector<std::string> Lines(const std::vector<Phon>& phones,
                               const std::function<double(double)>& contour) {
  std::vector<std::string> lines;
  double t = 0;
  for (const Phon& p : phones) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %.0f 0 %.2f 100 %.2f", p.name.c_str(), p.ms, contour(t),
                  contour(t + p.ms));
    lines.push_back(line);
    t += p.ms;
  }
  return lines;
}

const std::vector<Phon> kSentence = {
    {"_", 80},  {"m", 70},  {"a", 150},  {"l", 60},   {"6", 120}, {"n", 70},
    {"e", 140}, {"j", 60},  {"u", 130},  {"r", 50},   {"O", 150}, {"w", 60},
    {"i", 140}, {"m", 70},  {"6~", 160}, {"j~", 60},  {"v", 70},  {"o", 150},
    {"z", 80},  {"E", 150}, {"L", 60},   {"u~", 150}, {"_", 80},
};

struct Contour {
  const char* name;
  std::function<double(double)> hz;
};

class MbrolaPitchTest : public ::testing::TestWithParam<Contour> {};

TEST_P(MbrolaPitchTest, OutputFollowsThePitchPointsOnVoicedFrames) {
  const Contour& c = GetParam();
  mbrtest::Output out = Synthesise(Lines(kSentence, c.hz));
  ASSERT_TRUE(out.ok) << out.error;
  const long frame = kRate * 30 / 1000, step = kRate * 10 / 1000;
  int checked = 0, voiced = 0, wrong = 0;
  double t0 = 0;
  for (const Phon& p : kSentence) {
    const double t1 = t0 + p.ms;
    if (Steady(p.name)) {
      // Frames wholly inside the phoneme.
      for (long at = long(t0 * 16); at + frame <= long(t1 * 16); at += step) {
        ++checked;
        const double f0 = mbrtest::F0(out.samples, at, frame, kRate);
        if (f0 == 0) continue;
        ++voiced;
        const long middle = at + frame / 2;  // the frame's middle sample
        const double want = c.hz(middle / 16.0);
        if (std::abs(f0 - want) > 0.05 * want) {
          ++wrong;
          ADD_FAILURE() << c.name << ": " << p.name << " at " << at / 16 << " ms: " << f0
                        << " Hz, want " << want;
        }
      }
    }
    t0 = t1;
  }
  EXPECT_GT(checked, 80);
  EXPECT_GE(voiced, checked * 8 / 10) << "too few frames are voiced";
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Contours, MbrolaPitchTest,
    ::testing::Values(Contour{"flat100", [](double) { return 100.0; }},
                      Contour{"flat180", [](double) { return 180.0; }},
                      Contour{"rise", [](double ms) { return 90.0 + ms * 0.05; }},
                      Contour{"fall", [](double ms) { return 220.0 - ms * 0.05; }},
                      Contour{"risefall",
                              [](double ms) {
                                return ms < 1100 ? 100 + ms * 0.06 : 166 - (ms - 1100) * 0.06;
                              }}),
    [](const ::testing::TestParamInfo<Contour>& p) { return std::string(p.param.name); });

TEST(MbrolaLengthTest, OutputLastsTheSumOfTheDurations) {
  struct Case {
    std::vector<std::string> lines;
    double ratio;
    double total_ms;
  };
  const Case cases[] = {
      {{"_ 100", "a 200 50 120", "_ 100"}, 1.0, 400},
      {{"p 73", "a 111.5", "t 47", "u 333", "_ 21"}, 1.0, 585.5},
      {{"_ 50", "s 120 0 100", "6~ 250 100 180", "w~ 80", "_ 50"}, 1.5, 550},
      {{"m 40", "i 60", "m 40", "i 60"}, 0.5, 200},
      {{"_ 1000"}, 1.0, 1000},
      {{"a 0", "e 0", "_ 10"}, 1.0, 10},
  };
  for (const Case& c : cases) {
    mbrtest::Output out = Synthesise(c.lines, c.ratio);
    ASSERT_TRUE(out.ok) << out.error;
    const double want = c.total_ms * c.ratio * 16;
    EXPECT_NEAR(double(out.samples.size()), want, std::max(1.0, want * 0.01)) << c.lines[0];
  }
}

// At every join inside a steady phoneme the level of the frame across the
// join stays within 3 dB of the frames on either side (no notch), and the
// two sides within 3 dB of each other (no step), and nothing jumps from one
// sample to the next there more than beside it (no click).
TEST(MbrolaJoinTest, JoinsHaveNoStepNotchOrClick) {
  const char* vowels[] = {"a", "6", "e", "E", "i", "o", "O", "u", "6~", "e~", "i~", "o~", "u~"};
  const char* consonants[] = {"p", "l", "m", "s", "R", "tS", "v", "k", "J", "r"};
  int joins = 0;
  for (const char* v : vowels) {
    std::vector<Phon> phones = {{"_", 60}};
    for (const char* c : consonants) {
      phones.push_back({c, 70});
      phones.push_back({v, 180});
    }
    phones.push_back({"_", 60});
    mbrtest::Output out = Synthesise(Lines(phones, [](double) { return 120.0; }));
    ASSERT_TRUE(out.ok) << out.error;
    // Phoneme spans, to keep the frames inside the phoneme of the join.
    std::vector<std::pair<long, long>> spans;
    double t = 0;
    for (const Phon& p : phones) spans.push_back({long(t * 16), long((t + p.ms) * 16)}), t += p.ms;
    // Frames of two whole periods, so that a frame's level does not depend
    // on how many pulses happen to fall in it.
    const long f = std::lround(2 * kRate / 120.0);
    for (const mbr::Join& j : out.joins) {
      if (Br4().phonemes[size_t(j.phoneme)] != v) continue;
      auto span = std::find_if(spans.begin(), spans.end(),
                               [&](auto& s) { return s.first <= j.at && j.at < s.second; });
      ASSERT_NE(span, spans.end());
      if (j.at - 3 * f / 2 < span->first || j.at + 3 * f / 2 > span->second) continue;
      ++joins;
      const double across = mbrtest::Rms(out.samples, j.at - f / 2, f);
      const double before = mbrtest::Rms(out.samples, j.at - 3 * f / 2, f);
      const double after = mbrtest::Rms(out.samples, j.at + f / 2, f);
      EXPECT_LE(std::abs(mbrtest::Db(across, (before + after) / 2)), 3.0)
          << v << " join at " << j.at / 16 << " ms: " << before << " " << across << " " << after;
      EXPECT_LE(std::abs(mbrtest::Db(before, after)), 3.0)
          << v << " join at " << j.at / 16 << " ms: " << before << " " << after;
      // A click is a jump from one sample to the next: none across the join
      // is more than 1.5 times (3.5 dB) the largest beside it.
      const double step = LargestStep(out.samples, j.at - f / 2, f);
      const double beside = std::max(LargestStep(out.samples, j.at - 3 * f / 2, f),
                                     LargestStep(out.samples, j.at + f / 2, f));
      EXPECT_LE(step, 1.5 * beside)
          << v << " click at " << j.at / 16 << " ms: " << step << " beside " << beside;
    }
  }
  EXPECT_GT(joins, 100);
}

TEST(MbrolaCoverageTest, EveryPairOfThePhonemeSetIsPresentOrDeliberatelyMapped) {
  const mbr::Database& db = Br4();
  ASSERT_EQ(db.phonemes.size(), std::size(mbr::kPhonemes));
  for (size_t i = 0; i < db.phonemes.size(); ++i) EXPECT_EQ(db.phonemes[i], mbr::kPhonemes[i].name);
  for (const mbr::PhonemeAlias& a : mbr::kAliases)
    EXPECT_EQ(mbr::FindPhoneme(db, a.name), mbr::FindPhoneme(db, a.target)) << a.name;
  int substitutes = 0;
  for (const mbr::PhonemeInfo& a : mbr::kPhonemes) {
    for (const mbr::PhonemeInfo& b : mbr::kPhonemes) {
      if (std::strcmp(a.name, "_") == 0 && std::strcmp(b.name, "_") == 0) continue;
      const mbr::Diphone* d =
          mbr::FindDiphone(db, mbr::FindPhoneme(db, a.name), mbr::FindPhoneme(db, b.name));
      ASSERT_NE(d, nullptr) << a.name << "-" << b.name;
      EXPECT_GT(d->end - d->begin, 16 * 10u) << a.name << "-" << b.name;
      if (d->flags & mbr::kSubstitute) {
        ++substitutes;
        // Only what the library cannot render: an lh or l before a
        // consonant or another lh.
        EXPECT_TRUE(std::strcmp(a.name, "L") == 0 || std::strcmp(a.name, "l") == 0)
            << a.name << "-" << b.name;
      }
    }
  }
  EXPECT_LT(substitutes, 30);
}

}  // namespace
