// SPDX-License-Identifier: GPL-3.0-or-later
// The line editor that every typed answer goes through. It is built for
// users who cannot see the screen: every key has a spoken or sounding
// response, and function keys tell the time and date, read a word or the
// whole text, open what is typed, change the speech speed or enter the
// screen review.
#pragma once

#include <cstdint>
#include <string>

// Edits `text` in the field whose first character is at column x, row y
// (1-based), at most max_len characters long (1..2048). Returns the code of
// the key that ended the input; a two-byte key gives its second byte. On
// return `text` holds the answer without trailing blanks.
uint8_t ReadLineEdited(std::string& text, int x, int y, int max_len);

// Reads a number at the cursor and writes a line end. The answer's integer
// value (optional sign, the digits before the first character that cannot
// belong to a number, 0 when there are none, kept within the int range)
// goes to `value`; an answer of only blanks leaves `value` as it was.
void ReadNumber(int& value);
