// Pages: every printed line, the page top with its header, the page-full
// test and page break, the page range, the "P" command and the flushing of
// footnotes at the end of the text.
#pragma once

#include <string_view>

#include "app/page_device.h"

// Forgets the pages of the previous run (counters, margin, run style).
void ResetPages();
// Called first by every formatting run: when the previous copy stopped at
// the end of the page range, its last page is still on the printer's
// sheet (the break between copies was emitted with printing off), so that
// sheet is ejected here.
void EjectPreviousCopySheet();

void PrintLine();
void PageCheck();
void PageBreakCommand();
void FlushFootnotes();

// Pages begun in this run; the page being printed is number PageCount().
int PageCount();
// Whether this run stopped because the last page of the range was full.
bool PageRangeEnded();

// Text output in pieces the page device takes (at most 255 characters).
void EmitText(std::string_view text);
// The margin in front of every line: FirstColumn - 1 blanks.
std::string_view MarginText();
// Emits `text` in runs of equal style (styles[i] is the style of text[i]),
// selecting each run's style; run_style is the style already selected.
void EmitRuns(std::string_view text, const StyleValue* styles, StyleValue run_style);
