// SPDX-License-Identifier: GPL-3.0-or-later
// The 80 x 25 screen model and the text stream into it: character and
// attribute planes, the cursor (column 81 after the last column), writing
// with control bytes, wrapping and scrolling, colours, and standard output
// and input bound to the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct TextWindowBounds {
  int left, top, right, bottom;  // 0-based, inclusive
};

void ClearScreen();
void ConsoleWrite(const char* bytes, size_t count);
// Reads one line with echo; stores it with CR LF; returns the bytes stored.
int ConsoleReadLine(char* buffer, int capacity);
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void ClearToLineEnd();
void SetTextColour(uint8_t colour);
void SetBackColour(uint8_t colour);
uint8_t ScreenChar(int column, int row);
uint8_t ScreenAttr(int column, int row);
uint8_t TextAttribute();
void SetTextAttribute(uint8_t attribute);
TextWindowBounds TextWindow();

// The palette entry shown for colour index i (ColourMap; black above 15).
int ScreenColour(int index);
void SetColourMap(const uint8_t map[16]);
void SetColoursEnabled(bool enabled);

// Standard output: a 128-byte buffer flushed at the end of every call, the
// flush handing the bytes to ConsoleWrite and then calling KeyAvailable.
void StdOutWrite(std::string_view text);
void StdOutLineEnd();  // CR LF
// Standard input: one line of at most 126 characters, without its CR LF.
std::string_view StdInReadLine();

// For the window side: allocates the planes (at window creation) and
// repaints a region of cells, end exclusive.
void ScreenCreatePlanes(uint8_t attribute);
void PaintCells(int first_column, int end_column, int first_row, int end_row);
