// The formatter's run state: margins, style, centring, the footnote mode
// and the running title as the format commands leave them. Written by the
// text reader's commands, read by the line filling and the pages.
#pragma once

#include <string>

#include "app/page_device.h"

struct FormatterStateRecord {
  bool AtParagraphStart = true;
  bool LastWasParagraphEnd = false;
  int LeftMargin = 1;
  int RightMargin = 70;
  StyleValue CurrentStyle = 0;
  bool CentreParagraph = false;
  bool FootnoteMode = false;
  int SavedLeftMargin = 1;
  int SavedRightMargin = 70;
  StyleValue SavedStyle = 0;
  std::string Title;
  bool TitleOn = false;
  bool Continue = true;
};

// The state of the current formatting run; FormatRun resets it per copy.
extern FormatterStateRecord FormatterState;
