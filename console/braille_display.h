// SPDX-License-Identifier: GPL-3.0-or-later
// The console on a refreshable Braille display: the row where the cursor
// is (or the review position), one display width at a time, the cursor
// under dots 7 and 8; and the display's keys: panning along the row, line
// up and down, cursor routing and its Braille keyboard.
//
// Without a display nothing here shows or says anything.
#pragma once

// Called by ConsoleOpen and at the program's end.
void DisplayStart();
void DisplayStop();

// Shows the console anew when what the display should show has changed;
// called before the console waits.
void DisplayRefresh();
// Handles the keys that came from the display and shows what changed;
// called from PumpMessages.
void DisplayPump();
// The console's window gained or lost the keyboard focus.
void DisplayFocus(bool gained);

// While the screen review runs, the display follows its position (line
// 1..25, column 1..81) rather than the cursor; DisplayFollowCursor ends that.
void DisplayFollowReview(int line, int column);
void DisplayFollowCursor();

// A routing key is queued as the two-byte key (0, kCodeDisplayRoute) only
// while a reader takes it (the line editor, the review): others would read
// an unknown key. Returns what was in force, for the caller to put back.
bool DisplayTakeRouting(bool on);
// The screen cell of the routing key read last (1-based).
void DisplayRoutedCell(int& column, int& line);
