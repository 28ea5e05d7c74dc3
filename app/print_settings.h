// The print settings of the run, their dialogue and their persistence in
// section FOLIANTE of AUDIRA.INI.
#pragma once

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
