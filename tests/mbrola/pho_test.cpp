// SPDX-License-Identifier: GPL-3.0-or-later
// The phoneme line reader: what each kind of line becomes, and the reasons
// a malformed line is refused.
#include "mbrola/pho.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Each row gives the full result, including the fields its kind does not use: these are expected
// at an empty name, duration 0, no points and ratio 1. The '#' passed to the parser is the symbol
// that makes a flush line.
TEST(MbrolaPhoLineTest, ReadsPhonemesCommentsCommandsAndFlush) {
  struct Case {
    std::string line;
    mbr::PhoLine::Kind kind;
    std::string name;
    double duration;
    std::vector<mbr::PitchPoint> points;
    double ratio;
  };
  // After the duration, numbers come in pairs of position in percent and pitch in Hz. They come
  // back sorted by position: "e 50 80 130 20 110" gives {20, 110} and then {80, 130}.
  const Case cases[] = {
      {"a 100", mbr::PhoLine::kPhone, "a", 100, {}, 1},
      {"  6~\t85.5  0 120 100 90  ", mbr::PhoLine::kPhone, "6~", 85.5, {{0, 120}, {100, 90}}, 1},
      {"e 50 80 130 20 110", mbr::PhoLine::kPhone, "e", 50, {{20, 110}, {80, 130}}, 1},
      {"tS 0", mbr::PhoLine::kPhone, "tS", 0, {}, 1},
      {"_ 200 ; a pause", mbr::PhoLine::kPhone, "_", 200, {}, 1},
      {"a +40 50 +100", mbr::PhoLine::kPhone, "a", 40, {{50, 100}}, 1},
      {"a 1e2", mbr::PhoLine::kPhone, "a", 100, {}, 1},
      {"; only a comment", mbr::PhoLine::kEmpty, "", 0, {}, 1},
      {"", mbr::PhoLine::kEmpty, "", 0, {}, 1},
      {"   \r", mbr::PhoLine::kEmpty, "", 0, {}, 1},
      {"#", mbr::PhoLine::kFlush, "", 0, {}, 1},
      {" # ", mbr::PhoLine::kFlush, "", 0, {}, 1},
      {";; T=1.5", mbr::PhoLine::kTimeRatio, "", 0, {}, 1.5},
      {";;F=0.8", mbr::PhoLine::kFreqRatio, "", 0, {}, 0.8},
      {";; T=99", mbr::PhoLine::kEmpty, "", 0, {}, 1},  // out of range: ignored
  };
  for (const Case& c : cases) {
    mbr::PhoLine out;
    std::string error;
    ASSERT_TRUE(mbr::ParsePhoLine(c.line, '#', out, error)) << c.line << ": " << error;
    EXPECT_EQ(out.kind, c.kind) << c.line;
    EXPECT_EQ(out.name, c.name) << c.line;
    EXPECT_DOUBLE_EQ(out.duration_ms, c.duration) << c.line;
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(out.points.size(), c.points.size()) << c.line;
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_DOUBLE_EQ(out.points[i].position, c.points[i].position) << c.line;
      EXPECT_DOUBLE_EQ(out.points[i].hz, c.points[i].hz) << c.line;
    }
    EXPECT_DOUBLE_EQ(out.ratio, c.ratio) << c.line;
  }
}

// The long line is 5 + 10000 * 7 = 70005 characters. It also has far too many points, but its
// expected reason is the length, so length is judged before the content.
TEST(MbrolaPhoLineTest, RefusesMalformedLinesWithAReason) {
  std::string many = "a 100";
  for (int i = 0; i < 10000; ++i) many += " 50 120";
  struct Case {
    std::string line;
    const char* reason;
  };
  // Text that is not wholly a finite number is "bad": 10x, nan, inf, and 1e400, which overflows a
  // double. A number that reads well but lies out of range, such as -1 or 1e9, gets a reason of
  // its own.
  const Case cases[] = {
      {"a", "without a duration"},
      {"a x", "bad duration"},
      {"a 10x", "bad duration"},
      {"a 1,5", "bad duration"},
      {"a -1", "negative duration"},
      {"a nan", "bad duration"},
      {"a inf", "bad duration"},
      {"a 1e9", "longer than a minute"},
      {"a 100 50", "position without a pitch"},
      {"a 100 x 100", "bad pitch position"},
      {"a 100 -1 100", "outside 0 to 100"},
      {"a 100 101 100", "outside 0 to 100"},
      {"a 100 50 y", "bad pitch"},
      {"a 100 50 -5", "outside 0 to 2000"},
      {"a 100 50 1e400", "bad pitch"},
      {"abcdefgh 100", "name too long"},
      {many, "line longer"},
      {std::string(5000, 'a'), "line longer"},
  };
  for (const Case& c : cases) {
    mbr::PhoLine out;
    std::string error;
    // Only the first 30 characters are printed, as two of the lines run to thousands.
    EXPECT_FALSE(mbr::ParsePhoLine(c.line, '#', out, error)) << c.line.substr(0, 30);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line.substr(0, 30) << ": " << error;
  }
  // 256 points are still fine, 257 are not.
  std::string points = "a 100";
  // This makes 5 + 256 * 7 = 1797 characters, and the 257th point adds only seven, so the count
  // decides and not the length. All points share position 50, which shows that repeated positions
  // are accepted.
  for (int i = 0; i < 256; ++i) points += " 50 120";
  mbr::PhoLine out;
  std::string error;
  EXPECT_TRUE(mbr::ParsePhoLine(points, '#', out, error)) << error;
  EXPECT_FALSE(mbr::ParsePhoLine(points + " 50 120", '#', out, error));
}

// In a locale with a decimal comma, strtod would stop at the dot of 12.5 and read 12,5 as a whole
// number. The parser must do the opposite in both cases.
TEST(MbrolaPhoLineTest, NumbersDoNotFollowTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  std::string saved = previous ? previous : "C";
  // A failed setlocale returns null and changes nothing, so where neither locale is installed the
  // checks run under the one already in force.
  if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8")) std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  mbr::PhoLine out;
  std::string error;
  EXPECT_TRUE(mbr::ParsePhoLine("a 12.5 50 100.5", '#', out, error)) << error;
  EXPECT_DOUBLE_EQ(out.duration_ms, 12.5);
  EXPECT_FALSE(mbr::ParsePhoLine("a 12,5", '#', out, error));
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above are EXPECTs, which let a failing run still reach this line.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
