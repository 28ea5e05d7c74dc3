// The printer page device: one print document for the whole run, the
// drawing position on the page, a font per style, and the rough copy of
// everything printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Bits 0..5 style, bits 8..15 colour number.
using StyleValue = uint16_t;
constexpr StyleValue kStyleBold = 1;
constexpr StyleValue kStyleItalic = 2;
constexpr StyleValue kStyleUnderline = 4;
constexpr StyleValue kStyleSuperscript = 8;
constexpr StyleValue kStyleSubscript = 16;
constexpr StyleValue kStyleFootnote = 32;

bool PrinterStart(const std::string& document_name);
// The only output: "\r", "\n", "\r\n", "\f" or a run of text in the current
// style (at most 255 characters).
void Emit(std::string_view piece);
void SelectStyle(StyleValue style);
void PrinterEnd();

bool PrintingOn();
void SetPrintingOn(bool on);
