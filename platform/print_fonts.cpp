// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts of printing: a font file found through platform/fonts, loaded
// with FreeType once for the process, and its metrics and advances in device
// units as the page device's geometry expects them. Stands on FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "platform/fonts.h"
#include "platform/print_document.h"
#include "platform/text.h"

namespace platform::printing {
namespace {

FT_Library Freetype() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

}  // namespace

LoadedFace* ResolveFace(const std::string& face, bool bold, bool italic) {
  static std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<LoadedFace>> cache;
  auto key = std::make_tuple(face, bold, italic);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  if (!Freetype()) return nullptr;

  FontFile file;
  if (!MatchFont({face, false, bold, italic}, file)) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Face(Freetype(), file.path.c_str(), file.index, &ft) != 0) return nullptr;

  auto loaded_face = std::make_unique<LoadedFace>();
  loaded_face->ft = ft;
  loaded_face->path = file.path;
  loaded_face->index = file.index;
  loaded_face->synth_bold = bold && !file.bold;
  loaded_face->synth_italic = italic && !file.italic;
  for (int b = 0; b < 256; ++b) {
    const unsigned g = FT_Get_Char_Index(ft, Cp1252ToCodePoint(static_cast<unsigned char>(b)));
    FT_Fixed units = 0;
    FT_Get_Advance(ft, g, FT_LOAD_NO_SCALE, &units);
    loaded_face->advance[b] = static_cast<long>(units);
  }
  LoadedFace* raw = loaded_face.get();
  cache.emplace(key, std::move(loaded_face));
  return raw;
}

// value × em / units, rounded half away from zero, as a rasteriser scales a
// font unit to whole device units.
int Scale(long value, int em, int units) {
  const long long n = static_cast<long long>(value) * em * 2;
  const long long d = 2LL * units;
  return static_cast<int>(n >= 0 ? (n + units) / d : -((-n + units) / d));
}

// The text metrics of a TrueType font asked for by its em height: ascent and
// descent from the OS/2 table's Windows values (hhea when they are absent),
// the external leading being whatever of hhea's line gap the Windows values
// do not already cover, the average width from OS/2.
bool ComputeMetrics(FT_Face ft, int em, FontMetrics& m) {
  const int units = ft->units_per_EM;
  if (units <= 0 || em <= 0) return false;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  long asc = hhea ? hhea->Ascender : ft->ascender;
  long desc = hhea ? -hhea->Descender : -ft->descender;
  long gap = hhea ? hhea->Line_Gap : 0;
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    const long win = os2->usWinAscent + os2->usWinDescent;
    gap -= win - (asc + desc);
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  }
  m.ascent = Scale(asc, em, units);
  m.descent = Scale(desc, em, units);
  m.height = m.ascent + m.descent;
  m.internal_leading = m.height - Scale(units, em, units);
  m.external_leading = gap > 0 ? Scale(gap, em, units) : 0;
  long avg = os2 && os2->version != 0xFFFF ? os2->xAvgCharWidth : 0;
  if (avg <= 0) avg = ft->max_advance_width;
  m.average_width = Scale(avg, em, units);
  const long under_pos = post && post->underlineThickness ? post->underlinePosition : -units / 10;
  const long under_thick = post && post->underlineThickness ? post->underlineThickness : units / 20;
  m.underline_thickness = std::max(1, Scale(under_thick, em, units));
  m.underline_offset = Scale(-under_pos, em, units) - m.underline_thickness / 2;
  return true;
}

}  // namespace platform::printing

namespace platform {

bool MeasureFont(const PrintFontRequest& request, FontMetrics& metrics) {
  printing::LoadedFace* face = printing::ResolveFace(request.face, request.bold, request.italic);
  return face && printing::ComputeMetrics(face->ft, request.em_height, metrics);
}

}  // namespace platform
