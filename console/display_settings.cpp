// SPDX-License-Identifier: GPL-3.0-or-later
// The console's display settings: read once per run from AUDIRA.INI, before
// the window exists, and handed to the screen model and the window.
#include "console/display_settings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "console/console_internal.h"
#include "console/screen.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

constexpr const char* kIni = "AUDIRA.INI";
// Every value is read into an 80-byte buffer.
constexpr size_t kValueBuffer = 80;

DisplaySettingsRecord g_settings;

// An integer with an optional sign; a text that is not one counts as the
// number its valid leading part makes (0 when there is none).
platform::ParsedInteger ParseNumber(std::string_view text) {
  return platform::ParseInteger(text, {.saturate = true});
}

std::string Read(const char* section, const char* key, const char* def,
                 size_t buffer = kValueBuffer) {
  return platform::GetProfileString(kIni, section, key, def, buffer);
}

bool StartsWithS(const std::string& text) {
  return !text.empty() && (text[0] == 'S' || text[0] == 's');
}

// The colour map, one entry per comma. The position of each comma is taken
// from the text as it stands but the entry from the text with its blanks
// trimmed, so a blank before an entry shifts the cut: that entry is then
// no longer a clean integer, and it is the last one read.
void ReadColourMap(const std::string& text, uint8_t map[16]) {
  std::string s = text + ",";
  for (int i = 0; i < 16; ++i) {
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return;
    const std::string_view t = platform::TrimBlanks(s);
    const platform::ParsedInteger entry = ParseNumber(t.substr(0, std::min(comma, t.size())));
    map[i] = static_cast<uint8_t>(entry.value & 0xFF);
    if (!entry.whole) return;
    s.erase(0, comma + 1);
  }
}

// A size in pixels that can still be seen on the work area: a negative
// size counts by its magnitude, and nothing may exceed what lets the
// smallest window (16 columns by 4 rows) show whole.
int ClampSize(int size, int smallest, int largest) {
  if (size < 0) size = size == INT_MIN ? INT_MAX : -size;
  return std::clamp(size, smallest, std::max(smallest, largest));
}

}  // namespace

DisplaySettingsRecord ReadDisplaySettings(int work_width, int work_height) {
  DisplaySettingsRecord s;
  s.Background = 0;
  s.Foreground = 7;
  s.Maximise = false;
  if (work_width <= 0 || work_height <= 0) {
    work_width = kDefaultWorkWidth;
    work_height = kDefaultWorkHeight;
  }

  if (const std::string t = Read("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
      !t.empty()) {
    ReadColourMap(t, s.ColourMap);
  }
  if (StartsWithS(Read("VIDEO", "CORESFIXAS", "N"))) s.ColoursEnabled = false;
  if (StartsWithS(Read("VIDEO", "LENTO", "N"))) s.SlowScroll = true;
  if (const std::string t = Read("VIDEO", "CORFUNDO", "0"); !t.empty()) {
    s.Background = ParseNumber(t).value;
  }
  if (const std::string t = Read("VIDEO", "CORLETRA", "15"); !t.empty()) {
    s.Foreground = ParseNumber(t).value;
  }
  // Only the low byte counts; unsigned, so that no stored number overflows.
  s.TextAttribute = static_cast<uint8_t>(
      ((static_cast<unsigned>(s.Background) << 4) | static_cast<unsigned>(s.Foreground)) & 0xFF);

  s.BrailleMode = 0;
  if (const std::string t = Read("BRAILLE", "MODO", "0"); !t.empty()) {
    s.BrailleMode = static_cast<unsigned char>(t[0]) & 3;
  }
  s.Magnification = 2;
  if (const std::string t = Read("VIDEO", "AMPLIF", "2", 2); !t.empty()) {
    s.Magnification = static_cast<unsigned char>(t[0]) & 7;
    if (s.Magnification == 0) s.Magnification = 2;
  }
  s.FontName = Read("VIDEO", "FONTE", "Lucida Console");

  const int computed_width = static_cast<int>(work_width / 1024.0 * 13);
  const int computed_height = static_cast<int>(work_height / 734.0 * 28);
  const std::string width = Read("VIDEO", "LARGURALETRA", "");
  const std::string height = Read("VIDEO", "ALTURALETRA", "");
  s.CharWidth = width.empty() ? computed_width : ParseNumber(width).value;
  s.CharHeight = height.empty() ? computed_height : ParseNumber(height).value;
  // A width of 0 asks for the face's own width at that height, as the font
  // mapper gives it; a height of 0 for the one the work area suggests.
  if (s.CharHeight == 0) s.CharHeight = computed_height;
  if (s.CharWidth != 0) s.CharWidth = ClampSize(s.CharWidth, 4, work_width / 16);
  s.CharHeight = ClampSize(s.CharHeight, 8, work_height / 4);

  if (const std::string t = Read("VIDEO", "CANTOTELA", "SIM"); !t.empty()) {
    s.Maximise = t.size() < 2 || std::toupper(static_cast<unsigned char>(t[1])) != 'S';
  }
  return s;
}

const DisplaySettingsRecord& LoadDisplaySettings() {
  // Only a window has a desktop to measure; asking for one would start the
  // window system for a terminal.
  int width = kDefaultWorkWidth, height = kDefaultWorkHeight;
  if (ConsoleTriesWindow() && !platform::DesktopWorkArea(width, height)) {
    width = kDefaultWorkWidth;
    height = kDefaultWorkHeight;
  }
  g_settings = ReadDisplaySettings(width, height);

  SetColourMap(g_settings.ColourMap);
  SetColoursEnabled(g_settings.ColoursEnabled);
  SetTextAttribute(g_settings.TextAttribute);

  platform::WindowOptions window;
  window.face = g_settings.FontName;
  window.char_width = g_settings.CharWidth;
  window.char_height = g_settings.CharHeight;
  window.maximised = g_settings.Maximise;
  window.magnifier = g_settings.Magnification;
  window.slow_scroll = g_settings.SlowScroll;
  platform::SetWindowOptions(window);
  return g_settings;
}

const DisplaySettingsRecord& DisplaySettings() {
  return g_settings;
}
