// SPDX-License-Identifier: GPL-3.0-or-later
// The console's window (an SDL2 window behind WindowBackend): what the
// display settings ask of it, given before it opens, the desktop it opens
// on, and the pieces of its geometry that tests check.
#pragma once

#include <string>

namespace platform {

struct WindowOptions {
  std::string face;      // CP1252 family, looked up as a monospaced face
  int char_width = 13;   // pixels per cell; 0 takes the face's own width
  int char_height = 28;  // pixels of character height
  bool maximised = false;
  int magnifier = 2;         // factor of the right-button magnifier, 1..7
  bool slow_scroll = false;  // scroll by moving the window's pixels
};

// Takes effect at the next open of the window backend.
void SetWindowOptions(const WindowOptions& options);

// The desktop's work area: the usable bounds of the first display; false
// when no display can be reached (no DISPLAY or WAYLAND_DISPLAY, or SDL's
// video does not start).
bool DesktopWorkArea(int& width, int& height);

struct PixelRect {
  int x, y, width, height;
};

// The part of a width x height picture that the magnifier stretches over
// the whole of it with the mouse at x, y: the point under the mouse stays
// under the mouse.
PixelRect MagnifierSource(int x, int y, int factor, int width, int height);

// A message box over the console window, waiting for its button; false
// when the window is not open or the box cannot be shown.
bool ShowWindowMessageBox(const std::string& cp1252);

}  // namespace platform
