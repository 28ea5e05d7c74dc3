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

void LoadPrintSettings();
// The whole dialogue; false when the program must give up.
bool AskPrintSettings();
