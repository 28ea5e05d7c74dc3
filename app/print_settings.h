// SPDX-License-Identifier: GPL-3.0-or-later
// The print settings of the run, their dialogue and their persistence in
// section FOLIANTE of AUDIRA.INI.
#pragma once

#include <string_view>

struct PrintSettingsRecord {
  int FontSize = 12;
  int FootnoteFontSize = 10;
  int FirstLine = 2;
  int LastLine = 56;
  int FirstColumn = 9;
  int LastColumn = 78;
  int Spacing = 1;
  bool AutoFormat = true;
  bool Justify = true;
  bool Hyphenate = true;
  int Copies = 1;
  int FirstPage = 1;
  int LastPage = 9999;
  int FirstPageNumber = 1;
};

// One record for the whole run, read by the page device and the formatter.
extern PrintSettingsRecord PrintSettings;

// Fills PrintSettings from AUDIRA.INI; a missing key is written back at
// once with its default.
void LoadPrintSettings();
// The whole dialogue; false when the program must give up.
bool AskPrintSettings();
// The physical questions and, when the user says so, their saving.
void AskPhysicalSettings();

// Writes and says " (sugiro n): " after a question.
void Suggest(int n);
// The suggestions for the page lines and columns of a font size and a
// spacing; a size of 0 or less is taken as the default size.
int SuggestedLastLine(int font_size, int spacing);
int SuggestedFirstColumn(int font_size);
int SuggestedLastColumn(int font_size);

// What a number may be where it is read: a stored setting, an answer of the
// dialogue, a format command's argument. The ends are generous for what a
// page can hold and keep every sum and product of the page geometry far
// inside int.
struct ValueRange {
  int lowest;
  int highest;
};
constexpr ValueRange kFontSizeRange{4, 144};
constexpr ValueRange kPageLineRange{1, 999};
constexpr ValueRange kColumnRange{1, 255};
constexpr ValueRange kSpacingRange{1, 3};
// "EL" takes more than the three spacings (a larger value makes the page
// taller while lines still advance by one).
constexpr ValueRange kSpacingCommandRange{1, 99};
constexpr ValueRange kCopiesRange{0, 999};
constexpr ValueRange kPageRange{1, 999999};
constexpr ValueRange kPageNumberRange{0, 999999};

// `value` held at the nearer end of `range`; when it had to be moved, the
// user hears what (`what`, CP1252, may be empty), the value and the range.
int HeldInRange(int value, ValueRange range, std::string_view what);
