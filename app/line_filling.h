// Line filling: blank runs and words become lines of the width, cut at a
// blank or at a Portuguese syllable boundary, then justified or centred and
// handed to the page (or, inside a footnote, to the footnote store). Every
// character carries its own style through all of this.
#pragma once

#include <string_view>

#include "app/page_device.h"

// A line of print holds at most this many characters.
constexpr int kLineCapacity = 255;

// Forgets any line in progress; the start of every formatting run.
void ResetLineFilling();

void StartLine(std::string_view text);
void AppendWord(std::string_view token);
void AppendBlanks(std::string_view token);
void BreakLine();
void JustifyLine();
void CentreLine();
void EndParagraph();

// The finished line, read by the page output and the footnote store, which
// then empty it. LineStyles()[i] is the style of LineText()[i].
std::string_view LineText();
const StyleValue* LineStyles();
void ClearLine();

// The width and indent actually used: the margins of the run state, kept
// where a line of at most kLineCapacity characters can still make progress
// (at most 254 columns, room for a hyphen; an indent that leaves at least
// one column for text).
int LineWidth();
int LineIndent();
