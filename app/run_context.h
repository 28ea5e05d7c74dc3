// SPDX-License-Identifier: GPL-3.0-or-later
// The context of one formatting run: margins, style, centring, the footnote
// mode and the running title as the format commands leave them, the job's
// print settings, the page device's geometry and the columns a line may
// take. FormatRun owns one per copy and passes it down to the text reader,
// the line filling and the pages; no stage of the formatter reaches a
// record of its own accord.
#pragma once

#include <limits>
#include <string>

#include "app/print_settings.h"
#include "app/text_style.h"

// The page device's record (app/page_device.h); the stages before the
// pages only carry it.
struct PageMetricsRecord;

struct RunContext {
  RunContext(PrintSettingsRecord& job_settings, PageMetricsRecord& page_geometry)
      : settings(&job_settings), page(&page_geometry) {}

  // The job's settings. The commands "MS", "MI", "EL", "AL", "NAL", "SS",
  // "NSS", "AF" and "NAF" change them for the rest of the job, the later
  // copies included.
  PrintSettingsRecord* settings;
  // The page device's geometry, which it keeps from one copy to the next:
  // the pages read the position and the bottom, and move the position down
  // to end a page early or to place the footnotes.
  PageMetricsRecord* page;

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

  // How many characters fit across the paper after the margin text, in the
  // text font and in the footnote font; without paper, no limit.
  int BodyColumns = std::numeric_limits<int>::max();
  int FootnoteColumns = std::numeric_limits<int>::max();
};
