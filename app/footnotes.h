// SPDX-License-Identifier: GPL-3.0-or-later
// Page footnotes: lines formatted between "IROD" and "FROD" wait in a small
// store and are printed at the bottom of the page, below a rule, once the
// body text comes near the point where they would no longer fit. The pages
// own the store; it draws through the page device alone.
#pragma once

#include <string_view>

#include "app/page_device.h"
#include "app/text_style.h"

// Slots of the store; one is always the line being filled, so at most
// kFootnoteSlots - 1 lines wait at once.
constexpr int kFootnoteSlots = 50;

// Empties every slot; the start of every formatting run.
void ResetFootnotes();

// Every slot but the open one holds a waiting line: the pages print some
// before the next line is stored.
bool FootnoteStoreFull();
// A finished footnote line (styles[i] the style of text[i]) into the store,
// in footnote size; nothing when the store is full.
void StoreFootnoteLine(std::string_view text, const StyleValue* styles);

int FootnoteCount();
// `m` is the page device's geometry, which the block moves down.
bool FootnotesDue(const PageMetricsRecord& m);
// No block on this page yet, and room for the rule and one line.
bool FootnoteBlockFits(const PageMetricsRecord& m);
// Prints the waiting lines that fit at the bottom of the page when they are
// due, each after the margin text; the page then counts as full.
void PrintFootnotes(PageMetricsRecord& page, std::string_view margin);
// The same without waiting for them to be due, and with at least one line
// even when the page has no room for it (the way out when pages are too
// short for any footnote line).
void PrintFootnotesNow(PageMetricsRecord& page, std::string_view margin);
// The page range is over: waiting lines are not printed.
void DiscardFootnotes();
// Called at the top of every page: a new page may take a footnote block.
void FootnotesNewPage();
