// SPDX-License-Identifier: GPL-3.0-or-later
// The text rules shared by the engine adapters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The engines take at most this many characters at once.
constexpr size_t kEngineTextCapacity = 64000;

// Without leading and trailing blanks and control characters.
std::string EngineTextTrimmed(std::string_view text);
// A single digit "0".."9", which the engines would not read as a number.
bool IsLoneDigit(std::string_view text);
// The text in pieces of at most kEngineTextCapacity characters, cut after a
// blank where there is one, so that a long text is spoken whole.
std::vector<std::string_view> EngineTextPieces(std::string_view text);
