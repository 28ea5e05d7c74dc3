// SPDX-License-Identifier: GPL-3.0-or-later
// The console's screen model: two planes of 80 x 25 bytes (characters in
// CP1252 and attributes), the cursor, and the text stream that writes into
// them. Drawing goes through the chosen backend one run of equal attribute
// at a time, and only for the stretch of a row that changed.
#include "console/screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "console/braille_display.h"
#include "console/console_internal.h"
#include "console/display_settings.h"
#include "console/keys.h"
#include "console/window.h"
#include "platform/sound.h"

namespace {

// Both planes are indexed by Cell, row by row, so a character and its attribute share one index:
// column 5 of row 2 is 165.
std::array<uint8_t, ScreenColumns * ScreenRows> g_chars;
std::array<uint8_t, ScreenColumns * ScreenRows> g_attrs;
bool g_planes = false;
// The low four bits are the text colour and the high four the background, both as indexes that
// ScreenColour maps before drawing: 0x1F draws index 15 on index 1.
uint8_t g_attribute = 15;
uint8_t g_colour_map[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
bool g_colours_enabled = true;
TextWindowBounds g_window = {0, 0, ScreenColumns - 1, ScreenRows - 1};
// 0-based within g_window. g_x can reach 80, one past the last column, while a wrap is pending.
int g_x = 0, g_y = 0;

// Standard streams: 128-byte buffers as the program's C library had them.
constexpr size_t kStreamBuffer = 128;
std::string g_out;
char g_in[kStreamBuffer];

int Cell(int column, int row) {
  return row * ScreenColumns + column;
}

// Blanks take the attribute in force now, not the one the cells had. A count of zero, as when the
// cursor is past the last column, leaves the row alone.
void FillRow(int row, int from, int count) {
  if (count <= 0) return;
  std::memset(&g_chars[Cell(from, row)], ' ', count);
  std::memset(&g_attrs[Cell(from, row)], g_attribute, count);
}

// Paints columns [l, r) of text-area row y, one backend call per run.
void PaintStretch(int l, int r, int y) {
  const platform::ConsoleBackend* b = ConsoleBackendInUse();
  if (!b || r <= l) return;
  const int row = g_window.top + y;
  for (int start = l; start < r;) {
    const uint8_t attr = g_attrs[Cell(g_window.left + start, row)];
    int end = start + 1;
    while (end < r && g_attrs[Cell(g_window.left + end, row)] == attr) ++end;
    b->draw_run(g_window.left + start, row, &g_chars[Cell(g_window.left + start, row)], end - start,
                ScreenColour(attr & 15), ScreenColour(attr >> 4));
    start = end;
  }
}

void Present() {
  if (const platform::ConsoleBackend* b = ConsoleBackendInUse()) {
    // With a wrap pending g_x is 80, which is no cell, so the cursor is shown on the last column.
    b->present(g_window.left + std::min(g_x, ScreenColumns - 1), g_window.top + g_y);
  }
}

void RepaintAll() {
  PaintCells(0, ScreenColumns, 0, ScreenRows);
}

void NewRow(int& l, int& r) {
  // What was written on this row must be drawn before g_y moves on or the rows shift; afterwards
  // the stretch restarts empty at column 0 of the new row.
  PaintStretch(l, r, g_y);
  l = r = 0;
  if (++g_y == g_window.bottom - g_window.top + 1) {
    --g_y;
    const int width = g_window.right - g_window.left + 1;
    for (int row = g_window.top + 1; row <= g_window.bottom; ++row) {
      std::memmove(&g_chars[Cell(g_window.left, row - 1)], &g_chars[Cell(g_window.left, row)],
                   width);
      std::memmove(&g_attrs[Cell(g_window.left, row - 1)], &g_attrs[Cell(g_window.left, row)],
                   width);
    }
    FillRow(g_window.bottom, g_window.left, width);
    const platform::ConsoleBackend* b = ConsoleBackendInUse();
    // The backend may decline to scroll its own picture; the planes have already moved, so the
    // whole screen is then drawn from them.
    if (b && !b->scroll_up(g_window.top, g_window.bottom, ScreenColour(g_attribute >> 4))) {
      RepaintAll();
    }
  }
}

}  // namespace

void PresentCursor() {
  if (!g_planes) return;
  Present();
  // The display shows the screen as it stands before a wait, not the
  // steps of drawing it.
  DisplayRefresh();
}

void ScreenCreatePlanes(uint8_t attribute) {
  g_attribute = attribute;
  g_chars.fill(' ');
  g_attrs.fill(attribute);
  g_window = {0, 0, ScreenColumns - 1, ScreenRows - 1};
  // Until this is set PaintCells and PresentCursor do nothing, so an early repaint request cannot
  // draw an unfilled screen.
  g_planes = true;
}

void PaintCells(int first_column, int end_column, int first_row, int end_row) {
  if (!g_planes) return;
  first_column = std::max(0, first_column);
  end_column = std::min(ScreenColumns, end_column);
  for (int row = std::max(0, first_row); row < std::min(ScreenRows, end_row); ++row) {
    PaintStretch(first_column, end_column, row);
  }
  Present();
}

void ClearScreen() {
  ConsoleOpen();
  for (int row = g_window.top; row <= g_window.bottom; ++row) {
    FillRow(row, g_window.left, g_window.right - g_window.left + 1);
  }
  g_x = g_y = 0;
  RepaintAll();
}

void ConsoleWrite(const char* bytes, size_t count) {
  ConsoleOpen();
  // [l, r) is the stretch of the current row still to be drawn. l falls and r rises as cells
  // change: a lone backspace at g_x 5 gives [4, 5), one cell.
  int l = g_x, r = g_x;
  for (size_t i = 0; i < count; ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 7) {
      platform::SystemBeep();
    } else if (b == 8) {
      // Backspace erases as it moves, and stops at column 0 rather than going back to the row
      // above.
      if (g_x > 0) {
        --g_x;
        g_chars[Cell(g_window.left + g_x, g_window.top + g_y)] = ' ';
        g_attrs[Cell(g_window.left + g_x, g_window.top + g_y)] = g_attribute;
        l = std::min(l, g_x);
      }
    } else if (b == 10) {
      // A line feed also returns to column 0, so it starts a fresh line without a carriage return.
      NewRow(l, r);
      g_x = 0;
    } else if (b == 13) {
      g_x = 0;
    } else if (b >= 32) {
      // The wrap waits for the next printable byte: 80 characters leave the cursor on their row,
      // and a CR LF after them makes one new row, not two.
      if (g_x == g_window.right + 1) {
        g_x = 0;
        NewRow(l, r);
      }
      // After a carriage return the text lands left of where the write
      // began: the stretch to repaint starts there too.
      l = std::min(l, g_x);
      g_chars[Cell(g_window.left + g_x, g_window.top + g_y)] = b;
      g_attrs[Cell(g_window.left + g_x, g_window.top + g_y)] = g_attribute;
      ++g_x;
      r = std::max(r, g_x);
    }
  }
  PaintStretch(l, r, g_y);
  Present();
}

int ConsoleReadLine(char* buffer, int capacity) {
  int n = 0;
  for (;;) {
    const uint8_t k = WaitKey();
    if (k == kKeyEnter) break;
    if (k == kKeyBackspace) {
      if (n > 0) {
        ConsoleWrite("\b", 1);
        --n;
      }
    } else if (k >= 32 && n < capacity - 2) {
      buffer[n++] = static_cast<char>(k);
      ConsoleWrite(reinterpret_cast<const char*>(&k), 1);
    }
  }
  buffer[n] = 13;
  buffer[n + 1] = 10;
  ConsoleWrite("\r\n", 2);
  return n + 2;
}

// Takes 1-based positions and clamps them to the window, so a CursorColumn of 81 handed back here
// becomes 80.
void MoveCursor(int column, int row) {
  g_x = std::clamp(column, 1, g_window.right - g_window.left + 1) - 1;
  g_y = std::clamp(row, 1, g_window.bottom - g_window.top + 1) - 1;
}

int CursorColumn() {
  return g_x + 1;
}
int CursorRow() {
  return g_y + 1;
}

void ClearToLineEnd() {
  ConsoleOpen();
  // At g_x 10 this blanks 70 cells; with a wrap pending, none.
  FillRow(g_window.top + g_y, g_window.left + g_x, g_window.right - g_window.left - g_x + 1);
  PaintStretch(g_x, ScreenColumns, g_y);
  Present();
}

void SetTextColour(uint8_t colour) {
  ConsoleOpen();
  // With colours fixed the call is ignored; otherwise only the low half changes and the background
  // stays.
  if (g_colours_enabled) g_attribute = static_cast<uint8_t>((g_attribute & 0xF0) | (colour & 0x0F));
}

void SetBackColour(uint8_t colour) {
  ConsoleOpen();
  if (g_colours_enabled) g_attribute = static_cast<uint8_t>((g_attribute & 0x0F) | (colour << 4));
}

uint8_t ScreenChar(int column, int row) {
  return g_chars[Cell(column - 1, row - 1)];
}
uint8_t ScreenAttr(int column, int row) {
  return g_attrs[Cell(column - 1, row - 1)];
}
uint8_t TextAttribute() {
  return g_attribute;
}
// Ignores g_colours_enabled, so the configured attribute applies even when colours are fixed. It
// must not open the console: LoadDisplaySettings calls it from inside ConsoleOpen, before that
// counts as done.
void SetTextAttribute(uint8_t attribute) {
  g_attribute = attribute;
}
TextWindowBounds TextWindow() {
  return g_window;
}

int ScreenColour(int index) {
  const uint8_t entry = g_colour_map[index & 15];
  return entry > 15 ? 0 : entry;
}

void SetColourMap(const uint8_t map[16]) {
  std::memcpy(g_colour_map, map, 16);
}
void SetColoursEnabled(bool enabled) {
  g_colours_enabled = enabled;
}

// 300 bytes go out as 128, 128 and 44.
void StdOutWrite(std::string_view text) {
  // The stream hands its buffer over whenever it fills, and always at the
  // end of the call.
  for (char c : text) {
    g_out += c;
    if (g_out.size() == kStreamBuffer) {
      ConsoleWrite(g_out.data(), g_out.size());
      g_out.clear();
    }
  }
  if (!g_out.empty()) ConsoleWrite(g_out.data(), g_out.size());
  g_out.clear();
  // Called for its pumping, the answer being unused: long output keeps window events and posted
  // messages served. Handlers may run here, so g_out is emptied first.
  KeyAvailable();
}

void StdOutLineEnd() {
  StdOutWrite("\r\n");
}

std::string_view StdInReadLine() {
  const int n = ConsoleReadLine(g_in, static_cast<int>(kStreamBuffer));
  // The view points into g_in and holds only until the next call. For "abc" n is 5 and the view
  // has 3 characters.
  return std::string_view(g_in, static_cast<size_t>(n - 2));
}
