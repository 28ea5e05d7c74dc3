// SPDX-License-Identifier: GPL-3.0-or-later
// Pages and their tops, the page range and the "P" command. Every printed
// line passes PageCheck before and after it, so a page ends (and the next
// one begins, with its top lines and header) as soon as a line fills it.
#include "app/pages.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/footnotes.h"
#include "app/messages.h"
#include "app/page_device.h"

namespace {

int g_page_count = 0;
int g_lines_on_page = 0;  // 0: the next printed line begins a new page
std::string g_margin;
// The run stopped at the end of the page range with its last page printed
// and not yet ejected.
bool g_sheet_pending = false;
// Lines with nothing to see that would begin a page, in runs of equal
// lines: how many blanks each holds, and how many of them there are.
std::vector<std::pair<size_t, long long>> g_held_lines;
bool g_range_ended = false;
// The page is full and not yet ended: it stays full even when a command
// moves the bottom further down before the next line comes.
bool g_page_full = false;

// Blank counts from the settings, kept within what a line can hold.
std::string Blanks(int count) {
  return std::string(static_cast<size_t>(std::clamp(count, 0, kLineCapacity)), ' ');
}

// The empty lines above a page's first line. Once they have passed the
// bottom of the page no line fits on it anyway, so a first line far below
// the last one costs no more than that.
void EmitTopLines(const PageMetricsRecord& page, int count) {
  for (int i = 0; i < count && page.Y <= page.BottomY; ++i) Emit("\r\n");
}

// Only whether the count is 0 matters; a huge FirstLine must not overflow it.
int LinesAbove(long long lines) {
  return static_cast<int>(std::min(lines, 1LL << 30));
}

void PageTop(const RunContext& state) {
  const PrintSettingsRecord& settings = *state.settings;
  SelectStyle(0);
  ++g_page_count;
  FootnotesNewPage();
  if (!PrintingOn() && g_page_count >= settings.FirstPage) {
    Announce("IMIMPR", 1);
    SetPrintingOn(true);
  }
  if (state.TitleOn) {
    const std::string number =
        std::to_string(static_cast<long long>(g_page_count) + settings.FirstPageNumber - 1);
    const int title = static_cast<int>(state.Title.size());
    const int avail =
        settings.LastColumn - settings.FirstColumn + 1 - static_cast<int>(number.size());
    const int lead = (avail - title) / 2;
    const int trail = avail - lead - title;
    EmitTopLines(*state.page, settings.FirstLine - 1);
    std::string header =
        Blanks(settings.FirstColumn - 1) + Blanks(lead) + state.Title + Blanks(trail) + number;
    // A title too long for the line runs on past LastColumn, but never off
    // the paper.
    const long long room = static_cast<long long>(g_margin.size()) + state.BodyColumns;
    if (static_cast<long long>(header.size()) > room) header.resize(static_cast<size_t>(room));
    EmitText(header);
    Emit("\r\n");
    Emit("\r\n");
    g_lines_on_page = LinesAbove(settings.FirstLine + 2LL);
  } else {
    EmitTopLines(*state.page, settings.FirstLine - 1);
    g_lines_on_page = LinesAbove(settings.FirstLine - 1LL);
  }
}

bool EndOfPageTest(RunContext& ctx);

// One line on its page: `line` in the styles of `styles`, or plain when
// there are none.
void PutLine(RunContext& ctx, std::string_view line, const StyleValue* styles) {
  PageCheck(ctx);
  SelectStyle(0);
  if (!line.empty()) {
    EmitText(g_margin);
    if (styles) {
      EmitRuns(line, styles, 0);
    } else {
      EmitText(line);
    }
  }
  Emit("\r\n");
  ++g_lines_on_page;
  // A page that this line filled is ended by the next line's check, not
  // here: a text that ends at the bottom of a page leaves no page behind
  // with only its top lines and header on it.
  EndOfPageTest(ctx);
}

// Blanks alone, none of them underlined, show nothing on paper.
bool ShowsNothing(std::string_view line, const StyleValue* styles) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' || (styles[i] & kStyleUnderline)) return false;
  return true;
}

// The footnotes that are due, then the page-full test: a full page makes
// the next printed line begin a new one. True when the run stops here
// because the page range is over.
bool EndOfPageTest(RunContext& ctx) {
  PageMetricsRecord& page = *ctx.page;
  PrintFootnotes(page, g_margin);
  if (page.Y <= page.BottomY) return false;
  g_lines_on_page = 0;
  g_page_full = true;
  if (g_page_count < ctx.settings->LastPage) return false;
  if (PrintingOn()) g_sheet_pending = true;
  g_range_ended = true;
  SetPrintingOn(false);
  ctx.Continue = false;
  DiscardFootnotes();
  return true;
}

// The store is full: waiting lines are printed now. Each turn ends a page,
// and from the second turn on the page is a fresh one, where at least one
// line is printed, so this always ends.
void MakeRoomForFootnotes(RunContext& ctx) {
  bool fresh_page = false;
  while (FootnoteStoreFull()) {
    PageMetricsRecord& page = *ctx.page;
    if (fresh_page || FootnoteBlockFits(page)) {
      PrintFootnotesNow(page, g_margin);
    } else {
      page.Y = page.BottomY + 1;
    }
    PageCheck(ctx);
    fresh_page = true;
  }
}

}  // namespace

void ResetPages(const RunContext& ctx) {
  g_page_count = 0;
  g_lines_on_page = 0;
  g_margin = Blanks(ctx.settings->FirstColumn - 1);
  ResetFootnotes();
  g_held_lines.clear();
  g_range_ended = false;
  g_page_full = false;
}

void EjectPreviousCopySheet() {
  if (g_sheet_pending && !PrintingOn()) {
    SetPrintingOn(true);
    Emit("\f");
  }
  g_sheet_pending = false;
}

int PageCount() {
  return g_page_count;
}

bool PageRangeEnded() {
  return g_range_ended;
}

std::string_view MarginText() {
  return g_margin;
}

void PrintLine(RunContext& ctx, std::string_view line, const StyleValue* styles) {
  // Lines with nothing to see that would begin a page wait for a line that
  // shows something: at the end of the text they begin no page of their own.
  if (g_lines_on_page == 0 && ShowsNothing(line, styles)) {
    if (!g_held_lines.empty() && g_held_lines.back().first == line.size()) {
      ++g_held_lines.back().second;
    } else {
      g_held_lines.emplace_back(line.size(), 1);
    }
    return;
  }
  for (const auto& [blanks, count] : g_held_lines) {
    const std::string held(blanks, ' ');
    for (long long i = 0; i < count; ++i) PutLine(ctx, held, nullptr);
  }
  g_held_lines.clear();
  PutLine(ctx, line, styles);
}

void PutFootnoteLine(RunContext& ctx, std::string_view line, const StyleValue* styles) {
  if (FootnoteStoreFull()) MakeRoomForFootnotes(ctx);
  StoreFootnoteLine(line, styles);
}

void PageCheck(RunContext& ctx) {
  if (EndOfPageTest(ctx)) return;
  if (g_page_full || ctx.page->Y > ctx.page->BottomY) Emit("\f");
  g_page_full = false;
  if (g_lines_on_page != 0) return;
  PageTop(ctx);
}

void PageBreak(RunContext& ctx) {
  if (FootnoteCount() > 0) {
    FlushFootnotes(ctx);
  } else if (ctx.page->Y != ctx.page->TopY) {
    ctx.page->Y = ctx.page->BottomY + 1;
  }
}

// Empty lines move the position down until the waiting footnotes are due.
// A page too short to take even the rule and one footnote line would make
// that endless, so when a whole page has gone by without one, a line is
// printed regardless.
void FlushFootnotes(RunContext& ctx) {
  int page = g_page_count;
  int count_at_page_top = -1;
  while (FootnoteCount() > 0) {
    PrintFootnotes(*ctx.page, g_margin);
    if (FootnoteCount() == 0) break;
    PageCheck(ctx);
    if (g_page_count != page) {
      if (FootnoteCount() == count_at_page_top) PrintFootnotesNow(*ctx.page, g_margin);
      page = g_page_count;
      count_at_page_top = FootnoteCount();
    }
    Emit("\r\n");
    ++g_lines_on_page;
  }
}
