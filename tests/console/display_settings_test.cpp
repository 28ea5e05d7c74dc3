// SPDX-License-Identifier: GPL-3.0-or-later
// The display settings read from AUDIRA.INI in a private system directory:
// defaults, the colour map with its blank rule, the first-character keys,
// the font size from the work area and the maximise rule.
#include "console/display_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/screen.h"

namespace {

class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/display-settings-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    setenv("AUDIRA_SYSDIR", dir_.c_str(), 1);
    setenv("AUDIRA_CONSOLE", "nenhum", 1);
  }
  void TearDown() override {
    std::remove((dir_ + "/AUDIRA.INI").c_str());
    rmdir(dir_.c_str());
  }
  // Writes AUDIRA.INI with the given lines.
  void Ini(const std::string& text) {
    FILE* f = std::fopen((dir_ + "/AUDIRA.INI").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  DisplaySettingsRecord Video(const std::string& lines, int work_width = 1024,
                              int work_height = 734) {
    Ini("[VIDEO]\n" + lines);
    return ReadDisplaySettings(work_width, work_height);
  }
  std::string dir_;
};

std::vector<int> Map(const DisplaySettingsRecord& s) {
  return {s.ColourMap, s.ColourMap + 16};
}

TEST_F(DisplaySettingsTest, WithoutTheFileEveryDefaultApplies) {
  const DisplaySettingsRecord s = ReadDisplaySettings(1024, 734);
  EXPECT_EQ(s.TextAttribute, 15);
  EXPECT_TRUE(s.ColoursEnabled);
  EXPECT_FALSE(s.SlowScroll);
  EXPECT_EQ(s.BrailleMode, 0);
  EXPECT_EQ(s.Magnification, 2);
  EXPECT_EQ(s.FontName, "Lucida Console");
  EXPECT_EQ(s.CharWidth, 13);
  EXPECT_EQ(s.CharHeight, 28);
  // The second character of "SIM" is not S.
  EXPECT_TRUE(s.Maximise);
  EXPECT_EQ(Map(s), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(DisplaySettingsTest, FontSizeFromTheWorkArea) {
  struct Case {
    int width, height, char_width, char_height;
  };
  for (const Case& c : {Case{1024, 734, 13, 28}, Case{1920, 1040, 24, 39}, Case{1280, 1024, 16, 39},
                        Case{800, 600, 10, 22}}) {
    const DisplaySettingsRecord s = ReadDisplaySettings(c.width, c.height);
    EXPECT_EQ(s.CharWidth, c.char_width) << c.width << " x " << c.height;
    EXPECT_EQ(s.CharHeight, c.char_height) << c.width << " x " << c.height;
  }
}

TEST_F(DisplaySettingsTest, ColourMap) {
  struct Case {
    const char* value;
    std::vector<int> map;
  };
  const Case cases[] = {
      // A blank after the second comma makes the third entry the last.
      {"15,14, 13,12", {15, 14, 13, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"15,14,13,12", {15, 14, 13, 12, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,9,9", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      // Values are kept to 8 bits; above 15 they paint black.
      {"300,-1", {44, 255, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      // An entry that is not a number still stores its leading part.
      {"7,8x,1", {7, 8, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"4,,6", {4, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Map(Video(std::string("TABCORES=") + c.value + "\n")), c.map) << c.value;
  }
}

TEST_F(DisplaySettingsTest, Colours) {
  struct Case {
    const char* lines;
    int attribute;
    bool enabled;
  };
  const Case cases[] = {
      {"CORFUNDO=1\n", 31, true},
      {"CORLETRA=\n", 7, true},
      {"CORFUNDO=\nCORLETRA=14\n", 14, true},
      {"CORFUNDO=2\nCORLETRA=0\n", 32, true},
      {"CORLETRA=abc\n", 0, true},
      // Only the low 8 bits of (background x 16) OR foreground count, for
      // any number the file holds; numbers beyond an int are held at its
      // bounds.
      {"CORFUNDO=16\n", 15, true},
      {"CORFUNDO=17\nCORLETRA=2\n", 18, true},
      {"CORFUNDO=-1\n", 255, true},
      {"CORFUNDO=2147483647\n", 255, true},
      {"CORFUNDO=99999999999\n", 255, true},
      {"CORFUNDO=-2147483648\n", 15, true},
      {"CORFUNDO=-99999999999\nCORLETRA=1\n", 1, true},
      {"CORLETRA=300\n", 44, true},
      {"CORLETRA=-1\n", 255, true},
      {"CORESFIXAS=Sim\n", 15, false},
      {"CORESFIXAS=s\n", 15, false},
      {"CORESFIXAS=N\n", 15, true},
      {"CORESFIXAS=\n", 15, true},
  };
  for (const Case& c : cases) {
    const DisplaySettingsRecord s = Video(c.lines);
    EXPECT_EQ(s.TextAttribute, c.attribute) << c.lines;
    EXPECT_EQ(s.ColoursEnabled, c.enabled) << c.lines;
  }
}

TEST_F(DisplaySettingsTest, FirstCharacterKeys) {
  struct Case {
    const char* lines;
    bool slow;
    int magnifier;
    int braille;
  };
  const Case cases[] = {
      {"LENTO=S\n", true, 2, 0},
      {"LENTO=sim\n", true, 2, 0},
      {"LENTO=N\n", false, 2, 0},
      {"AMPLIF=0\n", false, 2, 0},
      {"AMPLIF=9\n", false, 1, 0},
      {"AMPLIF=4\n", false, 4, 0},
      {"AMPLIF=35\n", false, 3, 0},
      {"AMPLIF=\n", false, 2, 0},
      {"[BRAILLE]\nMODO=2\n", false, 2, 2},
      {"[BRAILLE]\nMODO=3\n", false, 2, 3},
      {"[BRAILLE]\nMODO=N\n", false, 2, 2},
      {"[BRAILLE]\nMODO=\n", false, 2, 0},
  };
  for (const Case& c : cases) {
    const DisplaySettingsRecord s = Video(c.lines);
    EXPECT_EQ(s.SlowScroll, c.slow) << c.lines;
    EXPECT_EQ(s.Magnification, c.magnifier) << c.lines;
    EXPECT_EQ(s.BrailleMode, c.braille) << c.lines;
  }
}

TEST_F(DisplaySettingsTest, Maximise) {
  struct Case {
    const char* value;
    bool maximise;
  };
  for (const Case& c : {Case{"NAO", true}, Case{"SS", false}, Case{"ns", false}, Case{"", false},
                        Case{"S", true}, Case{"SIM", true}}) {
    EXPECT_EQ(Video(std::string("CANTOTELA=") + c.value + "\n").Maximise, c.maximise) << c.value;
  }
}

TEST_F(DisplaySettingsTest, FontNameAndSizes) {
  DisplaySettingsRecord s = Video("FONTE=DejaVu Sans Mono\nLARGURALETRA=10\nALTURALETRA=20\n");
  EXPECT_EQ(s.FontName, "DejaVu Sans Mono");
  EXPECT_EQ(s.CharWidth, 10);
  EXPECT_EQ(s.CharHeight, 20);
  // Present and empty: the face name is empty, the sizes come from the work
  // area.
  s = Video("FONTE=\nLARGURALETRA=\nALTURALETRA=\n", 1920, 1040);
  EXPECT_EQ(s.FontName, "");
  EXPECT_EQ(s.CharWidth, 24);
  EXPECT_EQ(s.CharHeight, 39);
  // Only 79 characters of a value count.
  s = Video("FONTE=" + std::string(100, 'a') + "\n");
  EXPECT_EQ(s.FontName, std::string(79, 'a'));
}

TEST_F(DisplaySettingsTest, AbsurdSizesStayVisible) {
  struct Case {
    const char* width;
    const char* height;
    int char_width, char_height;
  };
  // On 1024 x 734 a cell may be at most 64 wide (16 columns) and 183 high
  // (4 rows).
  const Case cases[] = {
      {"5000", "5000", 64, 183}, {"-10", "-20", 10, 20}, {"1", "1", 4, 8},
      {"0", "0", 0, 28},         {"x", "y", 0, 28},      {"-99999999999", "12abc", 64, 12},
  };
  for (const Case& c : cases) {
    const DisplaySettingsRecord s =
        Video(std::string("LARGURALETRA=") + c.width + "\nALTURALETRA=" + c.height + "\n");
    EXPECT_EQ(s.CharWidth, c.char_width) << c.width;
    EXPECT_EQ(s.CharHeight, c.char_height) << c.height;
  }
}

TEST_F(DisplaySettingsTest, LoadGivesTheColoursToTheScreen) {
  Ini("[VIDEO]\nTABCORES=4,3,2,1\nCORFUNDO=1\nCORESFIXAS=S\n");
  LoadDisplaySettings();
  EXPECT_EQ(TextAttribute(), 31);
  EXPECT_EQ(ScreenColour(0), 4);
  EXPECT_EQ(ScreenColour(3), 1);
  EXPECT_EQ(ScreenColour(4), 4);
  // Fixed colours: the program's colour changes do nothing.
  SetTextColour(2);
  SetBackColour(0);
  EXPECT_EQ(TextAttribute(), 31);
  EXPECT_EQ(DisplaySettings().BrailleMode, 0);
}

}  // namespace
