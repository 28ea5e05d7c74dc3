// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille page and its translation, kept in section IMPRBRAILLE of
// AUDIRA.INI: cells per line, lines per page, the translation table and
// the hyphenation dictionary (both liblouis names). The program writes only
// cells and lines, from the dialogue; table and dictionary are the user's.
#pragma once

#include <string>

#include "app/print_settings.h"

struct BrailleSettingsRecord {
  int Cells = 40;
  int Lines = 25;
  std::string Table = "pt-pt-g1.utb";
  // Empty: words are never divided at a line end.
  std::string Hyphenation = "hyph_pt_PT.dic";
  // FORMATO=PEF: the file destination writes PEF instead of BRF.
  bool Pef = false;
};

extern BrailleSettingsRecord BrailleSettings;

// A line must hold the page number with its number sign and a title's
// first cells; a page the number line, the separator of the footnotes and
// one line of text.
constexpr ValueRange kBrailleCellsRange{12, 255};
constexpr ValueRange kBrailleLinesRange{3, 999};

// Fills BrailleSettings; a missing key takes its default (the section is
// written only when the user saves the Braille page).
void LoadBrailleSettings();
// Writes cells and lines (the values the dialogue asks); false when the
// file could not be written.
bool SaveBrailleSettings();
