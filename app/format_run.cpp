// SPDX-License-Identifier: GPL-3.0-or-later
// One formatting run, a pipeline that runs one way: the text reader yields
// tokens and carries out the format commands on the run context; the line
// filling turns tokens into finished lines; each finished line goes to the
// pages, or inside a footnote to the footnote store the pages keep; the
// pages draw through the page device. Esc is looked for between tokens.
#include "app/format_run.h"

#include <chrono>

#include "app/braille_pages.h"
#include "app/line_filling.h"
#include "app/messages.h"
#include "app/page_device.h"
#include "app/pages.h"
#include "app/print_settings.h"
#include "app/text_reader.h"
#include "console/keys.h"
#include "console/window.h"
#include "platform/text.h"
#include "speech/speak.h"

namespace {

// Said when the page range ends before the text does; UTF-8 here.
constexpr std::string_view kSayRangeEnded = "Chegou-se à última página a imprimir: ";
constexpr std::string_view kSayRestNotPrinted = "O resto do texto não foi impresso";

void ResetRun(RunContext& ctx) {
  ResetTextReader();
  ctx = RunContext(*ctx.settings, *ctx.page);
  const PrintSettingsRecord& settings = *ctx.settings;
  ctx.RightMargin = settings.LastColumn - settings.FirstColumn + 1;
  ctx.SavedRightMargin = ctx.RightMargin;
  ctx.BodyColumns = ColumnsThatFit(false);
  ctx.FootnoteColumns = ColumnsThatFit(true);
  ResetLineFilling();
  ResetPages(ctx);
}

// The lines the filling has finished go where the context says: into the
// footnote store inside a footnote, on the page otherwise.
void Route(RunContext& ctx, FinishedLines& lines) {
  for (const FinishedLine& line : lines) {
    if (ctx.FootnoteMode) {
      PutFootnoteLine(ctx, line.text, line.styles.data());
    } else {
      PrintLine(ctx, line.text, line.styles.data());
    }
  }
  lines.clear();
}

// Looking for keys that are not in the queue yet costs a system call, and
// tokens come by the thousand per millisecond: the keyboard is looked at
// every few milliseconds (the clock itself every so many tokens), which no
// one can tell from every token. Keys already in the queue are seen at the
// very next token.
constexpr auto kKeyLookInterval = std::chrono::milliseconds(5);
constexpr unsigned kTokensPerClockLook = 64;
std::chrono::steady_clock::time_point g_last_look;
unsigned g_tokens = 0;

// True when the user asked to stop. Other keys are dropped; a two-byte key
// is dropped whole, so that its second byte is never taken for Esc.
bool EscPressed() {
  if (KeyQueueCount() == 0) {
    if (++g_tokens % kTokensPerClockLook != 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - g_last_look < kKeyLookInterval) return false;
    g_last_look = now;
    if (!KeyAvailable()) return false;
  }
  const uint8_t key = WaitKey();
  if (key == 0 && KeyAvailable()) WaitKey();
  return key == kKeyEsc;
}

}  // namespace

void RunCommand(RunContext& ctx, std::string_view token) {
  // The finished lines of one command; kept between calls, so that their
  // room is not asked for again at every command.
  static FinishedLines lines;
  auto end_paragraph = [&ctx] {
    EndParagraph(ctx, lines);
    Route(ctx, lines);
  };
  auto start_line = [&ctx] {
    StartLine(ctx, "", lines);
    Route(ctx, lines);
  };
  switch (ExecuteCommand(ctx, token)) {
    case CommandEffect::None:
      break;
    case CommandEffect::EndParagraph:
      end_paragraph();
      break;
    case CommandEffect::PageBreak:
      end_paragraph();
      PageBreak(ctx);
      break;
    case CommandEffect::BeginFootnote:
      // The text before the footnote is put out first, as body text.
      if (!ctx.AtParagraphStart) end_paragraph();
      EnterFootnote(ctx);
      start_line();
      break;
    case CommandEffect::EndFootnote:
      end_paragraph();
      LeaveFootnote(ctx);
      start_line();
      break;
    case CommandEffect::BottomMoved:
      FitLinesToPaper();
      break;
  }
}

bool FormatRun(RunContext& ctx) {
  // A Braille document is laid out in cells by a run of its own.
  if (PrinterIsBraille()) return BrailleFormatRun();
  EjectPreviousCopySheet();
  ResetRun(ctx);
  SetPrintingOn(true);
  if (ctx.settings->FirstPage > 1) {
    SetPrintingOn(false);
    Announce("IMPULAPG", 1);
  }
  FinishedLines lines;
  StartLine(ctx, "", lines);
  Route(ctx, lines);
  ctx.Continue = true;
  while (ctx.Continue) {
    if (EscPressed()) return false;
    const Token& token = NextToken(ctx);
    if (token.kind == TokenKind::Command) {
      RunCommand(ctx, token.text);
    } else {
      FillToken(ctx, token, lines);
      Route(ctx, lines);
    }
  }
  if (PageRangeEnded() && TextRemains()) {
    WriteLineAndSpeak(platform::Utf8ToCp1252(kSayRangeEnded) + std::to_string(PageCount()));
    WriteLineAndSpeak(platform::Utf8ToCp1252(kSayRestNotPrinted));
  }
  FlushFootnotes(ctx);
  return true;
}

bool FormatRun() {
  RunContext context(PrintSettings, PageMetrics);
  return FormatRun(context);
}
