// SPDX-License-Identifier: GPL-3.0-or-later
// The run's one document as the printing files share it: the fonts
// (print_fonts), the destination and its job (print_cups), the drawing
// (print_draw) and the document itself with its file (print). Seen by those
// files only.
#pragma once

#include <cups/cups.h>
#include <ft2build.h>
#include <hpdf.h>
#include FT_FREETYPE_H

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/print.h"
#include "platform/print_page.h"

namespace platform::printing {

// When a destination says nothing of its paper or resolution: A4 at 600 dots
// per inch, with the sixth of an inch that laser printers cannot reach on
// every side, so that a PDF lays the text where paper would.
constexpr int kDefaultDpi = 600;
constexpr int kA4Width = 21000, kA4Length = 29700;  // hundredths of a millimetre
constexpr int kDefaultMargin = 423;

// One font file as loaded once for the whole process, for its metrics and
// advances; the PDF embeds the same file, so glyphs and widths agree.
struct LoadedFace {
  FT_Face ft = nullptr;
  std::string path;
  int index = 0;
  // A style the family lacks is synthesised, as the system's own font
  // service would: an outline stroke for bold, a slant for italic.
  bool synth_bold = false;
  bool synth_italic = false;
  // Per CP1252 byte: the advance in font units.
  std::array<long, 256> advance{};
};

// The face of `face` in that style, loaded once for the process; null when
// no font file can be found or read.
LoadedFace* ResolveFace(const std::string& face, bool bold, bool italic);
// value × em / units, rounded half away from zero.
int Scale(long value, int em, int units);
bool ComputeMetrics(FT_Face ft, int em, FontMetrics& m);

// The paper, in hundredths of a millimetre, and its margins.
struct PaperSize {
  int width = kA4Width, length = kA4Length;
  int left = kDefaultMargin, right = kDefaultMargin, top = kDefaultMargin, bottom = kDefaultMargin;
};

struct Sink {
  int fd = -1;
  bool failed = false;
};

struct Font {
  LoadedFace* face = nullptr;
  int em = 0;
  bool underline = false;
  FontMetrics metrics;
  // Per CP1252 byte: the advance rounded to whole dots.
  std::array<int, 256> advance{};
  // Whether every byte advances alike: then a piece is one run of text.
  bool uniform = false;
  HPDF_Font pdf = nullptr;
  double size = 0;      // points
  double hscale = 100;  // per cent, the run's advance made whole dots
};

// The current page. Its content stream is gathered here and handed to the
// document compressed when the page ends: libharu's own operators cost
// thousands of instructions each and its compression is slow, and a page is
// held in memory compressed. Each operator is written only when what it
// sets changes.
struct PageState {
  HPDF_Page page = nullptr;
  std::string content;
  bool in_text = false;
  bool line_skewed = false;     // the text line matrix holds a slant
  long line_x = 0, line_y = 0;  // text line start, in kPdfUnits per point
  HPDF_Font font = nullptr;
  double size = 0, hscale = 100;
  std::array<int, 3> fill{0, 0, 0};
  std::array<int, 3> stroke{0, 0, 0};
  bool stroked = false;
  double line_width = -1;
};

struct Document {
  bool open = false;
  bool to_pdf_file = false;
  std::string title;      // UTF-8, for the job
  std::string pdf_stem;   // UTF-8 directory and name without ".pdf"
  std::string temp_path;  // the PDF's temporary name, when it has one
  bool unnamed = false;   // the PDF is an unnamed file until it is linked
  int dpi = kDefaultDpi;
  PrintArea area;
  Sink sink;
  HPDF_Doc pdf = nullptr;
  bool pdf_failed = false;
  // The sheet and the printable area's corner, in points from the sheet's
  // bottom left as PDF counts them.
  double sheet_width = 0, sheet_height = 0, area_left = 0, area_top = 0;
  double points_per_dot = 0;
  PageState page;
  std::map<std::pair<std::string, int>, HPDF_Font> pdf_fonts;
  // Per PDF font, the CP1252 bytes drawn so far: libharu embeds their glyphs.
  std::map<HPDF_Font, std::array<bool, 256>> used;
  PageDeflater deflater;
  // The queues are the configured server's: we talk to it, not to the
  // address a queue advertises, which names the standard port whatever port
  // the server listens on.
  http_t* http = nullptr;
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  std::string media;
  std::vector<Font> fonts;
  int selected = -1;
  std::array<int, 3> colour{0, 0, 0};
};

extern Document g_doc;

// The CUPS destination of the document: kNone with g_doc.dest (and its
// details) set, or why there is none.
PrintError OpenDestination(const std::string& cp1252);
// The paper and resolution the destination prints with; A4 at kDefaultDpi
// without one.
PaperSize ReadDestinationGeometry();
void ReleaseDestination();
// Hands the finished document in the sink's file to CUPS as one job.
PrintError SendJob(std::string& detail);

void StartPdfPage();
void FinishPdfPage();

}  // namespace platform::printing
