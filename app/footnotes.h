// Page footnotes: lines formatted between "IROD" and "FROD" wait in a small
// store and are printed at the bottom of the page, below a rule, once the
// body text comes near the point where they would no longer fit.
#pragma once

// Slots of the store; one is always the line being filled, so at most
// kFootnoteSlots - 1 lines wait at once.
constexpr int kFootnoteSlots = 50;

// Empties every slot; the start of every formatting run.
void ResetFootnotes();

// Moves the finished line (line filling) into the store. When the store is
// full, the waiting lines are printed first, at the bottom of this page or
// of the next pages, so that no line is ever overwritten.
void StoreFootnoteLine();

int FootnoteCount();
bool FootnotesDue();
// Prints the waiting lines that fit at the bottom of the page when they are
// due; the page then counts as full.
void PrintFootnotes();
// The same without waiting for them to be due, and with at least one line
// even when the page has no room for it (the way out when pages are too
// short for any footnote line).
void PrintFootnotesNow();
// The page range is over: waiting lines are not printed.
void DiscardFootnotes();
// Called at the top of every page: a new page may take a footnote block.
void FootnotesNewPage();
