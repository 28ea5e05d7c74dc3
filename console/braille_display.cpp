// SPDX-License-Identifier: GPL-3.0-or-later
// The console's side of the Braille display: which stretch of which row it
// shows, and what its keys do.
//
// The display follows a position: the console cursor, or the review's while
// the review runs. It shows that position's row in windows of the display's
// width (columns 1-40, 41-80 on a 40-cell display), the window that holds
// the position. Panning and the line keys look elsewhere for a while; as
// soon as the followed position moves, the display follows it again, as the
// user who types or moves expects.
#include "console/braille_display.h"

#include <algorithm>
#include <string>

#include "console/braille.h"
#include "console/console_internal.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/braille_display.h"
#include "platform/trace.h"

using platform::BrailleDisplayKey;

namespace {

struct Spot {
  int line, column;
  bool operator==(const Spot&) const = default;
};

bool g_started = false;
bool g_review = false;
Spot g_review_at = {1, 1};

// A look away from the followed position, kept while the position stays
// where it was when the user looked away.
bool g_panned = false;
int g_pan_start = 0;
bool g_moved_line = false;
int g_line = 1;
Spot g_look_from = {1, 1};

// What was handed to the display last, so that an unchanged screen sends
// nothing.
std::string g_shown;
int g_shown_cursor = -2;
int g_width_seen = 0;
std::string g_traced;

bool g_routing = false;
Spot g_routed = {1, 1};

void WakeConsole() {
  if (const platform::ConsoleBackend* b = ConsoleBackendInUse()) b->wake();
}

Spot Followed() {
  if (g_review) return g_review_at;
  const TextWindowBounds w = TextWindow();
  return {w.top + CursorRow(), w.left + CursorColumn()};
}

// The window's width: the display's, or a whole row while none is
// connected (what is sent then only asks for a connection).
int Width() {
  const int width = platform::BrailleDisplayWidth();
  return width > 0 ? width : ScreenColumns;
}

// The first column (0-based) of the window that holds `column` (1..81).
int WindowStart(int column, int width) {
  return (std::min(column, ScreenColumns) - 1) / width * width;
}
int LastStart(int width) {
  return (ScreenColumns - 1) / width * width;
}

void LookAway() {
  const Spot now = Followed();
  if (!g_panned && !g_moved_line) g_look_from = now;
}

struct View {
  int line, start, width;
};

View CurrentView() {
  const Spot at = Followed();
  if ((g_panned || g_moved_line) && !(at == g_look_from)) g_panned = g_moved_line = false;
  const int width = Width();
  View v = {g_moved_line ? g_line : at.line, WindowStart(at.column, width), width};
  if (g_moved_line) v.start = 0;
  if (g_panned) v.start = g_pan_start;
  return v;
}

void Show(bool force) {
  const View v = CurrentView();
  const Spot at = Followed();
  std::string cells;
  for (int c = v.start + 1; c <= std::min(v.start + v.width, ScreenColumns); ++c)
    cells += static_cast<char>(ScreenChar(c, v.line));
  int cursor = -1;
  if (at.line == v.line && at.column <= ScreenColumns && at.column > v.start &&
      at.column <= v.start + v.width)
    cursor = at.column - 1 - v.start;
  if (!force && cells == g_shown && cursor == g_shown_cursor) return;
  g_shown = cells;
  g_shown_cursor = cursor;
  platform::BrailleDisplayShow(cells, cursor);
  if (platform::BrailleDisplayWidth() == 0 || !platform::TraceOn()) return;
  // The trace shows the row, the window's first column, the cursor's cell
  // and the cells, without their trailing blanks.
  std::string line = std::to_string(v.line) + " " + std::to_string(v.start + 1) + " " +
                     std::to_string(cursor + 1) + " ";
  line += cells.substr(0, cells.find_last_not_of(' ') + 1);
  if (line != g_traced) platform::Trace("braille", line);
  g_traced = line;
}

void Pan(int step) {
  const View v = CurrentView();
  LookAway();
  g_pan_start = std::clamp(v.start + step * v.width, 0, LastStart(v.width));
  g_panned = true;
}

void MoveLine(int step) {
  const View v = CurrentView();
  LookAway();
  g_line = std::clamp(v.line + step, 1, ScreenRows);
  g_moved_line = true;
  g_panned = false;
}

void QueueCode(uint8_t code) {
  const uint8_t bytes[2] = {0, code};
  QueueKeyBytes(bytes, 2);
}

void Route(int cell) {
  const View v = CurrentView();
  const int column = v.start + cell + 1;
  if (cell < 0 || column > ScreenColumns || !g_routing) return;
  g_routed = {v.line, column};
  QueueCode(kCodeDisplayRoute);
}

// The line keys are the review's own line keys while it runs; elsewhere
// they let the display read the rows above and below.
void LineKey(int step) {
  if (g_review)
    QueueCode(step < 0 ? kCodeUp : kCodeDown);
  else
    MoveLine(step);
}

void Dots(int value) {
  BrailleCellTyped(value & 0x3F, value & platform::kBrailleChord);
}

const char* KeyName(BrailleDisplayKey::Kind kind) {
  switch (kind) {
    case BrailleDisplayKey::kPanLeft:
      return "pan-left";
    case BrailleDisplayKey::kPanRight:
      return "pan-right";
    case BrailleDisplayKey::kLineUp:
      return "line-up";
    case BrailleDisplayKey::kLineDown:
      return "line-down";
    case BrailleDisplayKey::kToCursor:
      return "to-cursor";
    case BrailleDisplayKey::kRoute:
      return "route";
    case BrailleDisplayKey::kDots:
      return "dots";
    case BrailleDisplayKey::kCharacter:
      return "character";
    case BrailleDisplayKey::kKey:
      return "key";
  }
  return "";
}

void TraceKey(const BrailleDisplayKey& key) {
  std::string text = KeyName(key.kind);
  if (key.kind == BrailleDisplayKey::kRoute) text += " " + std::to_string(key.value + 1);
  if (key.kind == BrailleDisplayKey::kDots) {
    text += ' ';
    if (key.value & platform::kBrailleChord) text += 'C';
    for (int dot = 0; dot < 8; ++dot)
      if (key.value & (1 << dot)) text += static_cast<char>('1' + dot);
  }
  if (key.kind == BrailleDisplayKey::kCharacter || key.kind == BrailleDisplayKey::kKey)
    text += " " + std::to_string(key.value);
  platform::Trace("braille-key", text);
}

void HandleKey(const BrailleDisplayKey& key) {
  TraceKey(key);
  switch (key.kind) {
    case BrailleDisplayKey::kPanLeft:
      Pan(-1);
      break;
    case BrailleDisplayKey::kPanRight:
      Pan(1);
      break;
    case BrailleDisplayKey::kLineUp:
      LineKey(-1);
      break;
    case BrailleDisplayKey::kLineDown:
      LineKey(1);
      break;
    case BrailleDisplayKey::kToCursor:
      g_panned = g_moved_line = false;
      break;
    case BrailleDisplayKey::kRoute:
      Route(key.value);
      break;
    case BrailleDisplayKey::kDots:
      Dots(key.value);
      break;
    case BrailleDisplayKey::kCharacter: {
      const auto b = static_cast<uint8_t>(key.value);
      QueueKeyBytes(&b, 1);
      break;
    }
    case BrailleDisplayKey::kKey:
      ConsoleKeyDown(key.value, 0);
      break;
  }
}

}  // namespace

void DisplayStart() {
  if (g_started) return;
  g_started = true;
  platform::BrailleDisplayStart(WakeConsole);
}

void DisplayStop() {
  if (!g_started) return;
  g_started = false;
  platform::BrailleDisplayStop();
}

void DisplayRefresh() {
  if (g_started) Show(false);
}

void DisplayPump() {
  if (!g_started) return;
  const int width = platform::BrailleDisplayWidth();
  if (width != g_width_seen) {
    platform::Trace("braille-display", width ? std::to_string(width) + " cells" : "gone");
    g_width_seen = width;
    g_traced.clear();
    if (width) Show(true);
  }
  BrailleDisplayKey key;
  while (platform::BrailleDisplayNextKey(key)) HandleKey(key);
  Show(false);
}

void DisplayFocus(bool gained) {
  if (!g_started) return;
  platform::Trace("braille-display", gained ? "focus" : "no focus");
  platform::BrailleDisplayFocus(gained);
  if (gained) Show(true);
}

void DisplayFollowReview(int line, int column) {
  g_review = true;
  g_review_at = {line, column};
}

void DisplayFollowCursor() {
  g_review = false;
}

bool DisplayTakeRouting(bool on) {
  const bool was = g_routing;
  g_routing = on;
  return was;
}

void DisplayRoutedCell(int& column, int& line) {
  column = g_routed.column;
  line = g_routed.line;
}
