// Stand-in for the display settings until they land: the defaults, applied
// to the screen model.
#include "console/display_settings.h"

#include "console/screen.h"

namespace {
DisplaySettingsRecord g_settings;
}

const DisplaySettingsRecord& LoadDisplaySettings() {
  SetColourMap(g_settings.ColourMap);
  SetColoursEnabled(g_settings.ColoursEnabled);
  SetTextAttribute(static_cast<uint8_t>((g_settings.Background * 16 + g_settings.Foreground) & 0xFF));
  return g_settings;
}

const DisplaySettingsRecord& DisplaySettings() { return g_settings; }
