// SPDX-License-Identifier: GPL-3.0-or-later
// Line filling: blank runs and words become lines of the width, cut at a
// blank or at a Portuguese syllable boundary, then justified or centred.
// Every character carries its own style through all of this. The filling
// takes the tokens of the text reader and hands back the lines it has
// finished; where they go (the page, the footnote store, a Braille page) is
// the caller's business. It needs no printer: the width comes from the run
// context's margins and columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/run_context.h"
#include "app/text_reader.h"
#include "app/text_style.h"

// A line the filling has finished: its characters, and the style of each.
struct FinishedLine {
  std::string text;
  std::vector<StyleValue> styles;  // styles[i] is the style of text[i]
};
using FinishedLines = std::vector<FinishedLine>;

// Forgets any line in progress; the start of every formatting run.
void ResetLineFilling();

// Each operation appends the lines it finishes to `out`, in order.
// A Blanks or Word token added to the line, or End: the last paragraph
// ended. Commands are not the filling's: FormatRun carries them out.
void FillToken(RunContext& ctx, const Token& token, FinishedLines& out);
void StartLine(const RunContext& ctx, std::string_view text, FinishedLines& out);
void AppendWord(const RunContext& ctx, std::string_view token, FinishedLines& out);
void AppendBlanks(const RunContext& ctx, std::string_view token, FinishedLines& out);
// Everything pending put out as lines, the last one unjustified; the next
// paragraph begins (AtParagraphStart set, CentreParagraph cleared).
void EndParagraph(RunContext& ctx, FinishedLines& out);

// The width and indent actually used: the margins of the context, kept
// where a line of at most kLineCapacity characters can still make progress
// (at most 254 columns, room for a hyphen, and inside the paper's columns;
// an indent that leaves at least one column for text).
int LineWidth(const RunContext& ctx);
int LineIndent(const RunContext& ctx);
