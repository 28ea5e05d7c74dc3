// SPDX-License-Identifier: GPL-3.0-or-later
// The console's window-system side as a table of operations: a terminal
// (terminfo), an SDL2 window, or nothing at all for tests. The console
// module chooses one at its first use and never touches the window system
// otherwise; a backend reports what the user does through ConsoleEvents.
#pragma once

#include <string>

namespace platform {

// Key codes of key-down and key-up events: the Windows virtual-key numbers,
// so that the console's key table reads like the one it was designed with.
// Letters and digits are their upper-case ASCII codes.
enum VirtualKey : int {
  kVkCancel = 0x03,  // Ctrl+Break
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,  // Page Up
  kVkNext = 0x22,   // Page Down
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkF1 = 0x70,
  kVkF12 = 0x7B,
};

enum KeyMods : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// What the backend reports, always on the UI thread from inside Pump.
struct ConsoleEvents {
  void (*pressed)(int vk, unsigned mods);   // key down
  void (*released)(int vk, unsigned mods);  // key up
  void (*character)(unsigned char cp1252, unsigned mods);
  void (*close)();                                            // the close box, a hang-up
  void (*repaint)(int left, int top, int right, int bottom);  // cells, end exclusive
  void (*focus)(bool gained);
  void (*cancel)();  // Ctrl+Break and its equivalents
  // Something the user must hear about the console itself (a terminal too
  // small to show the screen); CP1252.
  void (*notice)(const std::string& cp1252);
};

struct ConsoleBackend {
  const char* name;
  // Creates the window or takes the terminal; false when it cannot.
  bool (*open)(const ConsoleEvents& events, const std::string& title);
  // Gives the terminal or window back; the last screen stays visible where
  // the medium allows it.
  void (*close)();
  // Draws `count` cells of one run of equal attribute at 0-based column,
  // row; fg and bg are palette entries 0..15.
  void (*draw_run)(int column, int row, const unsigned char* chars, int count, int fg, int bg);
  // Moves the rows top+1..bottom one row up on the display (the screen model
  // has already done so in memory); false when the backend would rather have
  // the stretch repainted.
  bool (*scroll_up)(int top, int bottom, int bg);
  // Shows what was drawn, with the cursor at 0-based column, row.
  void (*present)(int column, int row);
  void (*set_caret)(bool shown);
  void (*set_title)(const std::string& cp1252);
  // Handles every waiting event; with `block`, first waits until an event
  // arrives or Wake is called (no polling).
  void (*pump)(bool block);
  void (*wake)();  // safe from any thread
  // Asks for key-up events (on) or stops asking; false when the medium
  // cannot report keys being released.
  bool (*report_key_releases)(bool on);
  void (*set_clipboard)(const std::string& cp1252);
  // False when the clipboard holds no text.
  bool (*get_clipboard)(std::string& cp1252);
};

const ConsoleBackend* TerminalBackend();
// A window system's display is named (DISPLAY or WAYLAND_DISPLAY).
bool DisplayNamed();
// Standard error goes to a terminal (which the terminal console may hold).
bool StandardErrorIsTerminal();
// An SDL2 window; null when neither a display nor a video driver
// (SDL_VIDEODRIVER) is named, and its open() fails when the display cannot
// be had.
const ConsoleBackend* WindowBackend();
// No display at all: draws nothing, waits only for Wake. Unit tests use it
// (AUDIRA_CONSOLE=nenhum) and inject keys through the console's handlers.
const ConsoleBackend* NullBackend();

// The clipboard kept inside the program, for backends that cannot read the
// system's one.
void KeepClipboardText(const std::string& cp1252);
bool KeptClipboardText(std::string& cp1252);

}  // namespace platform
