// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing on the document's pages: fonts made for the document and embedded
// in it, text at whole-dot places in its colour, underlines, and the page's
// content written as PDF operators, each only when what it sets changes.
// Stands on libharu.
#include <cmath>
#include <string_view>

#include "platform/print_document.h"

namespace platform::printing {
namespace {

const FontMetrics kNoMetrics;

// The font of the PDF for a font file, loaded into the document (embedded,
// only the glyphs used) the first time it is asked for.
HPDF_Font PdfFont(const LoadedFace& face) {
  const auto key = std::make_pair(face.path, face.index);
  if (auto it = g_doc.pdf_fonts.find(key); it != g_doc.pdf_fonts.end()) return it->second;
  const bool failed_before = g_doc.pdf_failed;
  const char* name = face.index > 0
                         ? HPDF_LoadTTFontFromFile2(g_doc.pdf, face.path.c_str(),
                                                    static_cast<HPDF_UINT>(face.index), HPDF_TRUE)
                         : HPDF_LoadTTFontFromFile(g_doc.pdf, face.path.c_str(), HPDF_TRUE);
  HPDF_Font font = name ? HPDF_GetFont(g_doc.pdf, name, "CP1252") : nullptr;
  if (!font) {
    // A file libharu cannot embed (not TrueType) is a font that cannot be
    // made, not a broken document.
    HPDF_ResetError(g_doc.pdf);
    g_doc.pdf_failed = failed_before;
    return nullptr;
  }
  g_doc.pdf_fonts.emplace(key, font);
  return font;
}

// Positions are written in ten-thousandths of a point, counted as whole
// numbers so that relative moves add up to exactly the place meant.
constexpr long kPdfUnits = 10000;

long PdfUnits(double points) {
  return std::lround(points * kPdfUnits);
}

// Device dots from the printable area's top left to PDF points.
long PageX(double x) {
  return PdfUnits(g_doc.area_left + x * g_doc.points_per_dot);
}
long PageY(double y) {
  return PdfUnits(g_doc.sheet_height - g_doc.area_top - y * g_doc.points_per_dot);
}

void Put(std::string_view text) {
  g_doc.page.content += text;
}

// A number of kPdfUnits as PDF writes reals: no exponent, no trailing zeros.
void PutUnits(long units) {
  char text[32];
  char* end = text + sizeof text;
  char* at = end;
  *--at = ' ';
  const bool negative = units < 0;
  unsigned long value = negative ? -static_cast<unsigned long>(units) : units;
  unsigned long fraction = value % kPdfUnits;
  value /= kPdfUnits;
  if (fraction) {
    int digits = 4;  // kPdfUnits = 10^4
    while (fraction % 10 == 0) fraction /= 10, --digits;
    for (; digits > 0; --digits, fraction /= 10) *--at = static_cast<char>('0' + fraction % 10);
    *--at = '.';
  }
  do {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  if (negative) *--at = '-';
  g_doc.page.content.append(at, static_cast<size_t>(end - at));
}

void PutReal(double value) {
  PutUnits(PdfUnits(value));
}

void PutColour(const std::array<int, 3>& c) {
  for (int v : c) PutReal(v / 255.0);
}

// A literal string; the line ends are escaped, as a reader would turn a raw
// carriage return into a line feed.
void PutString(std::string_view text) {
  std::string& out = g_doc.page.content;
  out += '(';
  for (size_t i = 0; i < text.size();) {
    size_t plain = i;
    while (plain < text.size()) {
      const auto b = static_cast<unsigned char>(text[plain]);
      if (b < 32 || b == '(' || b == ')' || b == '\\') break;
      ++plain;
    }
    out.append(text, i, plain - i);
    if (plain == text.size()) break;
    const auto b = static_cast<unsigned char>(text[plain]);
    if (b >= 32) {
      out += '\\';
      out += static_cast<char>(b);
    } else {
      const char octal[] = {'\\', static_cast<char>('0' + (b >> 6)),
                            static_cast<char>('0' + ((b >> 3) & 7)),
                            static_cast<char>('0' + (b & 7))};
      out.append(octal, sizeof octal);
    }
    i = plain + 1;
  }
  out += ") Tj\n";
}

void EndText() {
  if (!g_doc.page.in_text) return;
  Put("ET\n");
  g_doc.page.in_text = false;
}

void BeginText() {
  PageState& p = g_doc.page;
  if (p.in_text) return;
  Put("BT\n");
  p.in_text = true;
  p.line_x = p.line_y = 0;
  p.line_skewed = false;
}

void UseFill(const std::array<int, 3>& c) {
  PageState& p = g_doc.page;
  if (p.fill == c) return;
  PutColour(c);
  Put("rg\n");
  p.fill = c;
}

// A synthesised bold is the outline stroked in the text's colour.
void UseStroke(const Font& font) {
  PageState& p = g_doc.page;
  const bool stroke = font.face->synth_bold;
  if (stroke) {
    const double width = font.size / 30;
    if (p.line_width != width) {
      EndText();
      PutReal(width);
      Put("w\n");
      p.line_width = width;
    }
    if (p.stroke != g_doc.colour) {
      PutColour(g_doc.colour);
      Put("RG\n");
      p.stroke = g_doc.colour;
    }
  }
  if (stroke != p.stroked) {
    Put(stroke ? "2 Tr\n" : "0 Tr\n");
    p.stroked = stroke;
  }
}

// Moves the text position to (x, y); a slanted font gets a text matrix of
// its own.
void TextAt(const Font& font, long x, long y) {
  PageState& p = g_doc.page;
  if (font.face->synth_italic || p.line_skewed) {
    Put(font.face->synth_italic ? "1 0 0.2 1 " : "1 0 0 1 ");
    PutUnits(x);
    PutUnits(y);
    Put("Tm\n");
    p.line_skewed = font.face->synth_italic;
  } else {
    PutUnits(x - p.line_x);
    PutUnits(y - p.line_y);
    Put("Td\n");
  }
  p.line_x = x;
  p.line_y = y;
}

void UseFont(const Font& font, double hscale) {
  PageState& p = g_doc.page;
  if (p.font != font.pdf || p.size != font.size) {
    const char* name = PageFontName(p.page, font.pdf);
    if (!name) return;
    Put("/");
    Put(name);
    Put(" ");
    PutReal(font.size);
    Put("Tf\n");
    p.font = font.pdf;
    p.size = font.size;
  }
  if (p.hscale != hscale) {
    PutReal(hscale);
    Put("Tz\n");
    p.hscale = hscale;
  }
}

// libharu embeds the glyphs of the bytes it has measured.
void MarkUsed(HPDF_Font font, std::string_view text) {
  std::array<bool, 256>& used = g_doc.used[font];
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (used[b]) continue;
    used[b] = true;
    HPDF_Font_TextWidth(font, &b, 1);
  }
}

}  // namespace

void StartPdfPage() {
  PageState& p = g_doc.page;
  p = PageState{};
  p.page = HPDF_AddPage(g_doc.pdf);
  if (!p.page) return;
  HPDF_Page_SetWidth(p.page, static_cast<HPDF_REAL>(g_doc.sheet_width));
  HPDF_Page_SetHeight(p.page, static_cast<HPDF_REAL>(g_doc.sheet_height));
  p.content.reserve(16 * 1024);
}

void FinishPdfPage() {
  PageState& p = g_doc.page;
  if (!p.page) return;
  EndText();
  if (!WritePageContent(p.page, p.content, g_doc.deflater)) g_doc.pdf_failed = true;
  p = PageState{};
}

}  // namespace platform::printing

namespace platform {

using namespace printing;

void PrintStartPage() {
  if (g_doc.pdf && !g_doc.page.page) StartPdfPage();
}

// A page that was started is ended, so an empty one is a blank sheet.
void PrintEndPage() {
  if (!g_doc.pdf) return;
  if (!g_doc.page.page) StartPdfPage();
  FinishPdfPage();
}

int PrintCreateFont(const PrintFontRequest& request) {
  if (!g_doc.open || request.em_height <= 0) return -1;
  Font font;
  font.face = ResolveFace(request.face, request.bold, request.italic);
  if (!font.face || !ComputeMetrics(font.face->ft, request.em_height, font.metrics)) return -1;
  font.em = request.em_height;
  font.underline = request.underline;
  const int units = font.face->ft->units_per_EM;
  font.uniform = true;
  for (int b = 0; b < 256; ++b) {
    font.advance[b] = Scale(font.face->advance[b], font.em, units);
    if (font.face->advance[b] != font.face->advance[' ']) font.uniform = false;
  }
  if (g_doc.pdf) {
    font.pdf = PdfFont(*font.face);
    if (!font.pdf) return -1;
    font.size = font.em * g_doc.points_per_dot;
    // Glyphs are drawn on whole-dot advances. Widening a monospaced font by
    // the rounding of its advance (well under 1 %) makes its own advance
    // that whole number, so a piece is one plain run of text.
    const double natural = HPDF_Font_GetUnicodeWidth(font.pdf, ' ') * font.em / 1000.0;
    if (natural > 0 && font.advance[' '] > 0) font.hscale = 100.0 * font.advance[' '] / natural;
  }
  for (size_t i = 0; i < g_doc.fonts.size(); ++i) {
    if (!g_doc.fonts[i].face) {
      g_doc.fonts[i] = font;
      return static_cast<int>(i);
    }
  }
  g_doc.fonts.push_back(font);
  return static_cast<int>(g_doc.fonts.size() - 1);
}

const FontMetrics& PrintFontMetrics(int font) {
  if (font < 0 || font >= static_cast<int>(g_doc.fonts.size()) || !g_doc.fonts[font].face)
    return kNoMetrics;
  return g_doc.fonts[font].metrics;
}

void PrintSelectFont(int font) {
  if (font < 0 || font >= static_cast<int>(g_doc.fonts.size()) || !g_doc.fonts[font].face) return;
  g_doc.selected = font;
}

void PrintDeleteFont(int font) {
  if (font < 0 || font >= static_cast<int>(g_doc.fonts.size())) return;
  g_doc.fonts[font] = Font{};
  if (g_doc.selected == font) g_doc.selected = -1;
}

void PrintSetTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  g_doc.colour = {red, green, blue};
}

void PrintText(int x, int y, std::string_view text) {
  if (!g_doc.pdf || g_doc.selected < 0 || text.empty()) return;
  const Font& font = g_doc.fonts[g_doc.selected];
  if (!font.pdf) return;
  PrintStartPage();
  if (!g_doc.page.page) return;
  const long baseline = PageY(y + font.metrics.ascent);
  UseFill(g_doc.colour);
  int pen = x;
  // Blanks alone leave their room; underlined, the rule below them is all
  // there is to see.
  const bool blanks_only = text.find_first_not_of(' ') == std::string_view::npos;
  if (!blanks_only) {
    MarkUsed(font.pdf, text);
    UseStroke(font);
    BeginText();
  }
  if (blanks_only) {
    for (const char c : text) pen += font.advance[static_cast<unsigned char>(c)];
  } else if (font.uniform) {
    UseFont(font, font.hscale);
    TextAt(font, PageX(x), baseline);
    PutString(text);
    pen += static_cast<int>(text.size()) * font.advance[' '];
  } else {
    // Each glyph at its own whole-dot place; blanks leave only their room.
    UseFont(font, 100);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      const int at = pen;
      pen += font.advance[b];
      if (b == ' ') continue;
      TextAt(font, PageX(at), baseline);
      PutString(text.substr(i, 1));
    }
  }
  if (font.underline) {
    EndText();
    const double thickness = font.metrics.underline_thickness * g_doc.points_per_dot;
    const long top = PageY(y + font.metrics.ascent + font.metrics.underline_offset);
    PutUnits(PageX(x));
    PutUnits(top - PdfUnits(thickness));
    PutReal((pen - x) * g_doc.points_per_dot);
    PutReal(thickness);
    Put("re f\n");
  }
}

}  // namespace platform
