// SPDX-License-Identifier: GPL-3.0-or-later
// Font lookup for the screen and the printer. Stands on fontconfig.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include "platform/text.h"

namespace platform {
namespace {

bool FamilyIn(FcPattern* match, const std::string& utf8) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(utf8.c_str())) == 0) return true;
  }
  return false;
}

}  // namespace

bool MatchFont(const FontRequest& request, FontFile& font) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  // The family is added as a value, not parsed, so that a name with ":" or
  // "-" in it cannot turn into other properties.
  const std::string family = Cp1252ToUtf8(request.family);
  if (!family.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  if (request.monospaced) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // The best of the sorted fonts, not FcFontMatch's answer: that one merges
  // the request into the font, so a proportional face asked for as
  // monospaced would claim to be monospaced.
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!sorted) return false;
  FcPattern* match = sorted->nfont > 0 ? sorted->fonts[0] : nullptr;
  if (!match) {
    FcFontSetDestroy(sorted);
    return false;
  }

  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  int index = 0, spacing = FC_PROPORTIONAL, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (found) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    font.path = reinterpret_cast<const char*>(file);
    font.index = index;
    font.family.clear();
    if (!family.empty() && FamilyIn(match, family)) {
      font.family = request.family;
    } else if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name) {
      font.family = Utf8ToCp1252(reinterpret_cast<const char*>(name));
    }
    font.monospaced = spacing == FC_MONO || spacing == FC_CHARCELL;
    font.bold = weight >= FC_WEIGHT_DEMIBOLD;
    font.italic = slant != FC_SLANT_ROMAN;
  }
  FcFontSetDestroy(sorted);
  return found;
}

bool MatchScreenFont(const std::string& family, FontFile& font) {
  FontRequest request;
  request.family = family;
  request.monospaced = true;
  if (!family.empty() && MatchFont(request, font)) {
    // Fontconfig falls back silently; a proportional stranger in place of
    // the face asked for would break the cell grid for nothing.
    if (font.family == family || font.monospaced) return true;
  }
  request.family = "monospace";
  return MatchFont(request, font);
}

}  // namespace platform
