// SPDX-License-Identifier: GPL-3.0-or-later
// The style of a printed character: bits 0..5 the font (bold, italic,
// underline, superscript, subscript, footnote size), bits 8..15 the colour
// number. Every stage of the formatter carries one per character.
#pragma once

#include <cstdint>

using StyleValue = uint16_t;
constexpr StyleValue kStyleBold = 1;
constexpr StyleValue kStyleItalic = 2;
constexpr StyleValue kStyleUnderline = 4;
constexpr StyleValue kStyleSuperscript = 8;
constexpr StyleValue kStyleSubscript = 16;
constexpr StyleValue kStyleFootnote = 32;

// A line of print holds at most this many characters, and so does one text
// piece for the page device.
constexpr int kLineCapacity = 255;
