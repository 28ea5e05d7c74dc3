// SPDX-License-Identifier: GPL-3.0-or-later
// The event trace for tests and bug reports: with AUDIRA_TRACE=FILE set,
// one line per thing the program makes heard or printed, in UTF-8.
#pragma once

#include <string_view>

namespace platform {

// Appends "kind text" as one line (text in CP1252; line ends inside it are
// shown as "\n"). Does nothing unless AUDIRA_TRACE is set.
//
// Kinds in use: message (key and text of an announcement), bad-message,
// speak (text spoken), synth (a run of words given to the built-in voice),
// char (character sound), play (recorded file played), beep, click, pause,
// tone, engine (engine call), printer-start, page, job-end, message-box
// (a message box shown), braille (what the Braille display shows: row,
// first column, cursor cell, text), braille-key (a key of the display),
// braille-display (the display came, with its width, or went; the console
// gained or lost the focus that holds it).
void Trace(std::string_view kind, std::string_view text = {});

bool TraceOn();

}  // namespace platform
