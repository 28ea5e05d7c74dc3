// The program's message catalogue and Announce: every message is written to
// the console, then heard as its recording or as synthesised speech.
#pragma once

#include <string>
#include <string_view>

// Writes the message of `key`, then `line_ends` line ends, then makes it
// heard. A key not in the catalogue is reported in a frame with a beep.
void Announce(std::string_view key, int line_ends);

// The catalogue's text for `key`; empty when the key is not there.
std::string_view MessageText(std::string_view key);
