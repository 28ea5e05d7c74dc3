// SPDX-License-Identifier: GPL-3.0-or-later
// A refreshable Braille display, reached through the BrlAPI server that
// BRLTTY runs: showing one row of cells on it and taking its keys.
//
// Nothing here ever waits on the server. A worker thread of its own holds
// the connection: it connects when there is something to show, writes the
// latest cells and reads the display's keys, handing them over through a
// queue and the wake-up the caller gives. Without a server (none running,
// no key file, the server gone) the display is simply absent, and the next
// Show tries again, quietly.
#pragma once

#include <string_view>

namespace platform {

// What the user did on the display.
struct BrailleDisplayKey {
  enum Kind {
    kPanLeft,    // the previous stretch of the row
    kPanRight,   // the next stretch of the row
    kLineUp,     // the row above
    kLineDown,   // the row below
    kToCursor,   // back to where the cursor is
    kRoute,      // a cursor-routing key; value = the cell, 0 = the leftmost
    kDots,       // dots typed; value = dot bits (dot 1 = 1 .. dot 8 = 128),
                 // kBrailleChord set when typed with the space bar
    kCharacter,  // a character typed on the display's keyboard; value = CP1252
    kKey,        // a function or cursor key; value = its VirtualKey
  };
  Kind kind;
  int value;
};
constexpr int kBrailleChord = 256;

// Starts the worker (once); `wake` is called from the worker's thread when
// keys are waiting or the display came or went. Connects at the first Show.
void BrailleDisplayStart(void (*wake)());
// Gives the display back and ends the worker, waiting for it only briefly.
void BrailleDisplayStop();

// Cells the display shows in a row; 0 while no display is connected.
int BrailleDisplayWidth();
// What the display should show: `cp1252` padded or cut to the display's
// width, dots 7 and 8 raised on cell `cursor` (0-based; negative for none).
// Sends it when connected; otherwise tries to connect, and sends it then.
void BrailleDisplayShow(std::string_view cp1252, int cursor);
// The program's console gained (true) or lost the keyboard focus: the
// display is taken while it has it, and given back to the server otherwise.
void BrailleDisplayFocus(bool focused);
// The oldest key not taken yet; false when none is waiting.
bool BrailleDisplayNextKey(BrailleDisplayKey& key);

}  // namespace platform
