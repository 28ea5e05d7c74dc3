// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces of the window backend that need no display: the magnifier's source
// rectangle and the choice of the screen font.
#include <gtest/gtest.h>

#include "platform/fonts.h"
#include "platform/window.h"

namespace {

using platform::MagnifierSource;
using platform::PixelRect;

TEST(MagnifierTest, PointUnderTheMouseStaysThere) {
  struct Case {
    int x, y, factor;
    PixelRect source;
  };
  const Case cases[] = {
      {100, 60, 2, {50, 30, 640, 487}},
      {0, 0, 2, {0, 0, 640, 487}},
      {1279, 974, 2, {640, 487, 640, 487}},
      {90, 90, 3, {60, 60, 426, 325}},
      {100, 60, 1, {0, 0, 1280, 975}},
      // The mouse dragged off the window's left or top edge.
      {-40, -10, 2, {0, 0, 640, 487}},
  };
  for (const Case& c : cases) {
    const PixelRect r = MagnifierSource(c.x, c.y, c.factor, 1280, 975);
    EXPECT_EQ(r.x, c.source.x) << c.x << "," << c.y << " x" << c.factor;
    EXPECT_EQ(r.y, c.source.y) << c.x << "," << c.y << " x" << c.factor;
    EXPECT_EQ(r.width, c.source.width) << c.factor;
    EXPECT_EQ(r.height, c.source.height) << c.factor;
    // Stretched by the factor, the source point under the mouse lands on it.
    if (c.x >= 0 && c.y >= 0) {
      EXPECT_NEAR((c.x - r.x) * c.factor, c.x, c.factor);
      EXPECT_NEAR((c.y - r.y) * c.factor, c.y, c.factor);
    }
  }
}

TEST(ScreenFontTest, AlwaysMonospacedUnlessTheFaceIsInstalled) {
  struct Case {
    const char* asked;
    bool monospaced;
    const char* family;  // nullptr: any
  };
  const Case cases[] = {
      {"Lucida Console", true, nullptr},
      {"Face That Nobody Has", true, nullptr},
      {"", true, nullptr},
      {"DejaVu Sans Mono", true, "DejaVu Sans Mono"},
      {"dejavu sans mono", true, "dejavu sans mono"},
      // Installed and proportional: the user asked for it by name.
      {"DejaVu Sans", false, "DejaVu Sans"},
      // A name with fontconfig's own separators stays one family name.
      {"Mono:bold-12", true, nullptr},
  };
  for (const Case& c : cases) {
    platform::FontFile font;
    ASSERT_TRUE(platform::MatchScreenFont(c.asked, font)) << c.asked;
    EXPECT_FALSE(font.path.empty()) << c.asked;
    EXPECT_EQ(font.monospaced, c.monospaced) << c.asked << " gave " << font.family;
    if (c.family) {
      EXPECT_EQ(font.family, c.family) << c.asked;
    }
    EXPECT_FALSE(font.bold) << c.asked;
  }
}

}  // namespace
