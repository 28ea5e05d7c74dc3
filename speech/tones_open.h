// SPDX-License-Identifier: GPL-3.0-or-later
// Two services the line editor offers on the text being typed: a telephone
// number played as dialling tones, and opening what is typed (a web
// address, a document or a program).
#pragma once

#include <string_view>

// Digits, "*" and "#" sound as dialling tones, "," is a one-second pause;
// other characters are passed over.
void PlayDtmfTones(std::string_view text);

// Starts the program that opens `text` (at most 255 characters are used).
void OpenTarget(std::string_view text);
