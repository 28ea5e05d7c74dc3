// SPDX-License-Identifier: GPL-3.0-or-later
// The printer page device: one print document for the whole run, the
// drawing position on the page, a font per style, and the rough copy of
// everything printed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/text_style.h"
#include "platform/print.h"

// The page geometry in device units, valid between PrinterStart and
// PrinterEnd. The formatter reads all of it and moves Y (to end a page
// early, to place footnotes); the rest changes only here.
struct PageMetricsRecord {
  int TextLineHeight = 0;      // height + external leading, plain text font
  int FootnoteLineHeight = 0;  // the same for the plain footnote font
  int CharWidth = 0;           // average width of the plain text font
  int TopY = 0;                // y of a page's first line
  int LeftX = 0;               // x of every line's start
  int X = 0;
  int Y = 0;
  int BottomY = 0;  // y of the last line that may hold text
  int BaselineShift = 0;
  int FootnoteCharWidth = 0;  // average width of the plain footnote font
  // The printable area of the paper; 0 before PrinterStart.
  int AreaWidth = 0;
  int AreaHeight = 0;
};
extern PageMetricsRecord PageMetrics;

// Makes every wait for the print server heard and ended by Esc (the
// printers offered in the dialogue, the printer's start, the job handed
// over). Called once at start-up.
void HearPrintServerWaits();

// Opens the default printer (IMPRESSORA of FOLIANTE, else CUPS's default,
// else "Arquivo PDF"), starts the one document of the run and its first
// page, and creates the rough copy. False after a spoken reason when the
// printer or the document cannot be opened. `text_on_disk`, the text's path
// as its bytes stand on disk, puts a PDF file in the text's folder even when
// that folder's name is not UTF-8.
bool PrinterStart(const std::string& document_name, const std::string& text_on_disk = {});

// The destination PrinterStart opens; `server`, when given, tells how the
// print server answered if it was asked for its default printer.
std::string ChosenDestination(platform::PrintServerResult* server = nullptr);
// Whether `destination` takes Braille pages: "Arquivo Braille", a CUPS
// queue whose driver is an embosser's, or a queue named in IMPRESSORAS of
// IMPRBRAILLE (names separated by commas).
bool IsBrailleDestination(const std::string& destination);
// Whether the open document is Braille: its text pieces are then lines of
// Braille ASCII, "\r\n" ends a line and "\f" a page that holds one.
bool PrinterIsBraille();
// The only output: "\r", "\n", "\r\n", "\f" or a run of text in the current
// style (at most 255 characters).
void Emit(std::string_view piece);
void SelectStyle(StyleValue style);
// Text of any length emitted in pieces the device takes (at most
// kLineCapacity characters).
void EmitText(std::string_view text);
// `text` emitted in runs of equal style (styles[i] is the style of
// text[i]), each run's style selected before it; run_style is the style
// already selected.
void EmitRuns(std::string_view text, const StyleValue* styles, StyleValue run_style);
// Ends the last page and the document and hands it over (one CUPS job, or
// the PDF file, whose name is then said). False, after a spoken reason, when
// the printing system did not take the document; the rough copy is complete
// either way. A job that stopped short of what was asked (`complete` false)
// is said to be incomplete when its file is named.
bool PrinterEnd(bool complete = true);

// True once any text has been drawn in this document.
bool PrinterHasPrinted();
// Drops the document unsent and unsaved (a job given up before anything was
// printed); the rough copy is closed as it stands.
void PrinterAbandon();

bool PrintingOn();
void SetPrintingOn(bool on);

// BottomY from LastLine and Spacing of the print settings, held to the
// paper: a last line (or a spacing) that would pass the paper's bottom
// margin gives the bottom of the last line that fits, while LastLine itself
// stays as the settings and commands left it. The format commands that
// move the bottom call FitLinesToPaper.
void RecomputeBottomY();
// The last line a page holds: LastLine, or the last line that the paper
// takes at the chosen font and spacing when that is less.
int LastLineOnPaper();
// At the start of the document: LastColumn lowered so that a full line ends
// inside the right margin. True when the page does not fit the paper as the
// settings stand (the last line held, the column lowered).
bool FitPageToPaper();
// The bottom recomputed after a change of LastLine or Spacing; the first
// time in a document that the page must be held to the paper, the user
// hears it.
void FitLinesToPaper();
// How many characters of the plain text font (or of the footnote font) fit
// between the margin text and the right edge of the printable area; very
// large before PrinterStart.
int ColumnsThatFit(bool footnote_size);
// How far a line end moves Y with the current Spacing.
int LineAdvance();

// For tests of whatever emits: every piece given to Emit, with the style,
// the position it started at and whether printing was on, before Emit acts
// on it (the piece is valid during the call only). The observer sees pieces
// whatever the destination, also before PrinterStart; an empty function
// removes it.
struct EmitRecord {
  std::string_view piece;
  StyleValue style;
  int x, y;
  bool printing;
};
void SetEmitObserver(std::function<void(const EmitRecord&)> observer);

// For tests: with `on`, PrinterStart opens no printer at all. The geometry
// and fonts are those of the PDF destination (A4, 600 dots per inch), the
// rough copy is written as usual, and nothing is drawn, sent or saved.
void SetNullPrinter(bool on);

// How a path is heard: the file's name and its folder's ("amostra.pdf na
// pasta exemplos"; "pessoal" for the home folder), hyphens and underscores
// heard as blanks; CP1252.
std::string SpokenPlace(const std::string& utf8_path);
