// Display settings of the console, from sections VIDEO and BRAILLE of
// AUDIRA.INI.
#pragma once

#include <cstdint>
#include <string>

struct DisplaySettingsRecord {
  uint8_t ColourMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  bool ColoursEnabled = true;
  bool SlowScroll = false;
  int Background = 0;
  int Foreground = 15;
  int Magnification = 2;
  std::string FontName = "Lucida Console";
  int CharWidth = 0;
  int CharHeight = 0;
  bool Maximise = false;
  int BrailleMode = 0;
};

// Reads the settings and applies the colours to the screen model.
const DisplaySettingsRecord& LoadDisplaySettings();
const DisplaySettingsRecord& DisplaySettings();
