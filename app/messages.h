// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message catalogue and Announce: every message is written to
// the console, then heard as its recording or as synthesised speech.
#pragma once

#include <string>
#include <string_view>

// Writes the message of `key`, then `line_ends` line ends, then makes it
// heard. A key not in the catalogue is reported in a frame with a beep.
void Announce(std::string_view key, int line_ends);

// Makes the message of `key` heard again, as Announce does, without writing
// it: a question asked again after a wrong key is still on the screen.
void RepeatMessage(std::string_view key);

// The catalogue's text for `key`; empty when the key is not there.
std::string_view MessageText(std::string_view key);
