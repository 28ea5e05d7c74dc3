// SPDX-License-Identifier: GPL-3.0-or-later
// Braille pages: the text reader's tokens and format commands laid out in
// Braille cells. Each paragraph is translated whole (so that an emphasis
// indicator stands once around an emphasised run of words), its words are
// filled into lines of the cells per line, divided only where the
// hyphenation dictionary allows, and the lines go onto pages of the lines
// per page: the first line of every page holds the running title and the
// page number, footnotes stand at the bottom below a separator line. Every
// line goes to the page device (Emit) as Braille ASCII.
#pragma once

#include <string>
#include <string_view>

// One formatting run onto the open Braille document (PrinterIsBraille);
// false when the user pressed Esc (or the table cannot be used, which
// PrinterStart has refused already).
bool BrailleFormatRun();

// The cells the table writes for `text` (CP1252) without emphasis; empty
// when the table cannot be used.
std::string BrailleCellsOf(std::string_view text);
