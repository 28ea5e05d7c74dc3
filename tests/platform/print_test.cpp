// Font metrics as the page geometry needs them, from the real font files.
#include "platform/print.h"

#include <gtest/gtest.h>

namespace {

using platform::FontMetrics;
using platform::PrintFontRequest;

struct MetricsCase {
  PrintFontRequest request;
  int height, internal_leading, external_leading, average_width, ascent;
};

// "Courier New" resolves to Liberation Mono, whose metrics are Courier New's:
// at an em height of 100, height 113, internal leading 13, no external
// leading, average width 60. The styles share them.
TEST(MeasureFont, CourierNewHasItsOwnMetricsInEveryStyle) {
  const MetricsCase cases[] = {
      {{"Courier New", 100}, 113, 13, 0, 60, 83},
      {{"Courier New", 100, true}, 113, 13, 0, 60, 83},
      {{"Courier New", 100, false, true}, 113, 13, 0, 60, 83},
      {{"Courier New", 100, true, true}, 113, 13, 0, 60, 83},
      {{"Courier New", 75}, 85, 10, 0, 45, 62},
      {{"Courier New", 83}, 94, 11, 0, 50, 69},
      {{"Courier New", 50}, 57, 7, 0, 30, 42},
  };
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE("em " + std::to_string(c.request.em_height) + " bold " +
                 std::to_string(c.request.bold) + " italic " + std::to_string(c.request.italic));
    FontMetrics m;
    ASSERT_TRUE(platform::MeasureFont(c.request, m));
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.internal_leading, c.internal_leading);
    EXPECT_EQ(m.external_leading, c.external_leading);
    EXPECT_EQ(m.average_width, c.average_width);
    EXPECT_EQ(m.ascent, c.ascent);
    EXPECT_EQ(m.ascent + m.descent, m.height);
    EXPECT_GT(m.underline_thickness, 0);
    EXPECT_GT(m.underline_offset, 0);
    EXPECT_LT(m.underline_offset, m.descent);
  }
}

TEST(MeasureFont, NoSizeNoFont) {
  FontMetrics m;
  EXPECT_FALSE(platform::MeasureFont({"Courier New", 0}, m));
  EXPECT_FALSE(platform::MeasureFont({"Courier New", -12}, m));
}

}  // namespace
