// SPDX-License-Identifier: GPL-3.0-or-later
// Pages: every printed line, the page top with its header, the page-full
// test and page break, the page range, the "P" command, and the footnote
// store, which the pages own and flush at the end of the text. The pages
// take finished lines and talk to the page device; they call nothing of the
// stages before them.
#pragma once

#include <string_view>

#include "app/run_context.h"
#include "app/text_style.h"

// Forgets the pages of the previous run (counters, margin, footnotes).
void ResetPages(const RunContext& ctx);
// Called first by every formatting run: when the previous copy stopped at
// the end of the page range, its last page is still on the printer's
// sheet (the break between copies was emitted with printing off), so that
// sheet is ejected here.
void EjectPreviousCopySheet();

// A finished line (styles[i] the style of line[i]) on its page, or into
// the footnote store, printing waiting footnotes first when it is full.
void PrintLine(RunContext& ctx, std::string_view line, const StyleValue* styles);
void PutFootnoteLine(RunContext& ctx, std::string_view line, const StyleValue* styles);
// Footnotes, page-full test, page break and page top; before and after
// every printed line. At the end of the page range it clears Continue.
void PageCheck(RunContext& ctx);
// The "P" command once its paragraph has ended: the footnotes end the page,
// or the next line begins a new one (nothing at the top of a page).
void PageBreak(RunContext& ctx);
// At the end of the text: lines go by until no footnote is waiting.
void FlushFootnotes(RunContext& ctx);

// Pages begun in this run; the page being printed is number PageCount().
int PageCount();
// Whether this run stopped because the last page of the range was full.
bool PageRangeEnded();
// The margin in front of every line: FirstColumn - 1 blanks.
std::string_view MarginText();
