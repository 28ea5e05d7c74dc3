// SPDX-License-Identifier: GPL-3.0-or-later
// Braille entry on the ordinary keyboard: F D S and J K L are dots 1 2 3
// and 4 5 6, pressed together as a chord; the space bar joins a chord to
// make a space or a control character. Each finished chord queues one byte.
#pragma once

// 0 off, 1 the cells as they stand, 2 with the capital and number signs.
int BrailleMode();
// Off (0) or mode 1 or 2 (above 2 means 1), confirmed by tones. False when
// the console cannot see keys being released (a terminal that does not
// report them): the mode then stays off.
bool SetBrailleMode(int mode);

// The console's key handling hands keys here while a mode is on: a key-down
// without Ctrl, and every key-up. True when the key was taken.
bool BrailleKeyDown(int vk);
bool BrailleKeyUp(int vk, unsigned mods);

// A cell typed on a Braille display's own keyboard (dots 1-6 as the bits
// 1..32; `with_space` when typed with its space bar), made a character as
// a chord of the keyboard is, in the current mode; with the keyboard's
// entry off, as in mode 2, the display's keyboard being there to write
// Braille.
void BrailleCellTyped(int dots, bool with_space);
