// SPDX-License-Identifier: GPL-3.0-or-later
// The console's display settings, from sections VIDEO and BRAILLE of
// AUDIRA.INI in the system directory: colours and whether they may change,
// the screen font and its size, the window's start state, how scrolling is
// drawn, the magnifier's factor and the Braille entry mode.
#pragma once

#include <cstdint>
#include <string>

struct DisplaySettingsRecord {
  uint8_t ColourMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  bool ColoursEnabled = true;
  bool SlowScroll = false;  // LENTO
  int Background = 0;
  int Foreground = 15;
  uint8_t TextAttribute = 15;
  int Magnification = 2;
  std::string FontName = "Lucida Console";
  int CharWidth = 13;  // 0: the face's own width for CharHeight
  int CharHeight = 28;
  bool Maximise = true;
  int BrailleMode = 0;
};

// The work area used when there is no desktop to ask (a terminal).
constexpr int kDefaultWorkWidth = 1024;
constexpr int kDefaultWorkHeight = 734;

// Reads the settings for a desktop work area of the given size; touches
// nothing else.
DisplaySettingsRecord ReadDisplaySettings(int work_width, int work_height);

// Reads the settings once per run with the desktop's work area, gives the
// colours to the screen model and the font, window and scrolling settings
// to the window.
const DisplaySettingsRecord& LoadDisplaySettings();
const DisplaySettingsRecord& DisplaySettings();
