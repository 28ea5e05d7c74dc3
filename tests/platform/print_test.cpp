// SPDX-License-Identifier: GPL-3.0-or-later
// Font metrics as the page geometry needs them, from the real font files.
#include "platform/print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

namespace {

// A proportional face (a substitute for the monospaced one asked for) is
// drawn glyph by glyph, each on the whole dot its advance rounds to, as the
// columns the text was counted in expect: "iiWW " is 28 + 28 + 99 + 99 + 32
// dots at an em of 100 in DejaVu Sans, where its own advances add up to
// 285.1.
TEST(PrintText, ProportionalGlyphsSitOnWholeDots) {
  char dir[] = "/tmp/foliante-prop-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string document = std::string(dir) + "/prop.txt";
  platform::PrintError error;
  ASSERT_TRUE(
      platform::PrintOpen(std::string(platform::kPdfDestination), document, "", false, error));
  const int font = platform::PrintCreateFont({"DejaVu Sans", 100});
  ASSERT_GE(font, 0);
  platform::PrintSelectFont(font);
  platform::PrintStartPage();
  platform::PrintText(0, 0, "iiWW ii");
  platform::PrintEndPage();
  const platform::PrintOutcome outcome = platform::PrintClose();
  ASSERT_EQ(outcome.error, platform::PrintError::kNone);

  std::string boxes;
  if (FILE* p = popen(("pdftotext -bbox '" + outcome.pdf_path + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) boxes.append(buffer, n);
    pclose(p);
  }
  std::vector<double> starts;
  for (size_t at = 0; (at = boxes.find("<word xMin=\"", at)) != std::string::npos; ++at)
    starts.push_back(std::atof(boxes.c_str() + at + 12));
  ASSERT_EQ(starts.size(), 2u) << boxes;
  EXPECT_NEAR((starts[1] - starts[0]) * 600 / 72, 286, 0.02);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
