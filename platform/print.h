// SPDX-License-Identifier: GPL-3.0-or-later
// Printing: the CUPS destinations plus the built-in PDF destination, one PDF
// document per run drawn in device units, and fonts measured the way the page
// device's geometry expects (height, ascent, leadings, average width).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The destination that is always there: the document becomes a PDF file
// beside the printed text.
constexpr std::string_view kPdfDestination = "Arquivo PDF";

// How the last call to the print server ended: answered, the server could
// not be reached, it did not answer in time (the watch gave up), or the
// watch stopped the wait (the user asked to).
enum class PrintServerResult { kAnswered, kUnreachable, kNoAnswer, kStopped };
PrintServerResult LastPrintServerResult();
// What a wait for the print server does next.
enum class PrintWait { kGoOn, kGiveUp, kStop };
// Called about once a second while a call to the print server waits for its
// answer, with the seconds waited so far. Without a watch a call is given up
// after 30 seconds.
using PrintServerWatch = PrintWait (*)(int seconds);
void SetPrintServerWatch(PrintServerWatch watch);
// Whether this system is set up to print through a server at all (a server
// named for the user or the system, or the local scheduler's socket): when
// it is not, there is nothing to tell the user when none answers.
bool PrintServerConfigured();

// The CUPS destinations in CUPS's order (an instance as "queue/instance"),
// then kPdfDestination. Names are CP1252.
std::vector<std::string> ListPrintDestinations();

// Whether the print service (CUPS's scheduler) answers at all.
bool PrintServiceReachable();

// CUPS's default destination; empty when there is none or CUPS cannot be
// reached.
std::string DefaultPrintDestination();

// Text metrics of a font, in device units: height = ascent + descent;
// internal leading = height - em height.
struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int average_width = 0;
  int underline_offset = 0;  // below the baseline, to the top of the line
  int underline_thickness = 0;
};

struct PrintFontRequest {
  std::string face;  // CP1252 family name, matched by fontconfig
  int em_height = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// Metrics of the font that `request` resolves to, without any document;
// false when no font file can be found or read.
bool MeasureFont(const PrintFontRequest& request, FontMetrics& metrics);

// Why a document could not be started or completed.
enum class PrintError {
  kNone,
  kNoDestination,  // the destination does not exist (or CUPS is not running)
  kNotAccepting,   // the destination refuses jobs
  kCannotCreate,   // no file could be created for the document
  kWriteFailed,    // writing the document failed (a full disk, say)
  kJobRefused,     // CUPS did not take the job
  kServiceLost,    // CUPS went away while the job was handed over
};

// Opens the one document of the run on `destination`. `document_name` is
// the printed file's name (CP1252): the job's name, and for kPdfDestination
// the PDF file's name and, unless `text_on_disk` gives the text's path as
// its bytes stand on disk, its folder. With `null_output` the document draws
// nothing and is sent nowhere (the geometry and the fonts are as for the PDF
// destination); tests of the layout use it. The first page is not started.
bool PrintOpen(const std::string& destination, const std::string& document_name,
               const std::string& text_on_disk, bool null_output, PrintError& error);

// True when the open document goes to a PDF file and `path` (UTF-8) is one
// of the names that file may take ("stem.pdf", "stem-N.pdf").
bool PrintMayWritePdfAt(const std::string& path);

// Vertical dots per inch, also the scale of every coordinate: user units of
// the document are device dots, the origin at the top left of the printable
// area.
int PrintResolution();

// The printable area of the open document in device units: the paper less
// the destination's margins, its origin where every coordinate starts.
struct PrintArea {
  int width = 0;
  int height = 0;
};
PrintArea PrintPrintableArea();

void PrintStartPage();
void PrintEndPage();

// A font handle (0 or more), or -1 when the font cannot be made.
int PrintCreateFont(const PrintFontRequest& request);
const FontMetrics& PrintFontMetrics(int font);
void PrintSelectFont(int font);
void PrintDeleteFont(int font);
void PrintSetTextColour(uint8_t red, uint8_t green, uint8_t blue);

// Draws CP1252 `text` in the selected font and colour: the top of the
// character cells at `y`, the first cell at `x`, each next one the glyph's
// advance rounded to whole dots further (never the fractional advances,
// which drift off the columns the text was counted in).
void PrintText(int x, int y, std::string_view text);

struct PrintOutcome {
  PrintError error = PrintError::kNone;
  std::string pdf_path;  // UTF-8: the file written for kPdfDestination
  std::string detail;    // UTF-8: CUPS's own words when it refused the job
};

// Ends the document and hands it over: one CUPS job named after the file,
// or the PDF file under a name that did not exist before. Nothing is left
// under the final name when this fails. Always releases the document.
PrintOutcome PrintClose();
// Drops the document without handing anything over.
void PrintAbort();

// The hand-over to CUPS as a table of operations, so that tests can make the
// print service drop midway. `upload_piece` sends one piece of the
// document on `connection`; false when the service did not take it.
struct PrintOperations {
  bool (*upload_piece)(void* connection, const char* data, size_t length);
};
const PrintOperations& SystemPrintOperations();
void SetPrintOperations(const PrintOperations& ops);

}  // namespace platform
