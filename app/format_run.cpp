// One formatting run: the tokens of the text reader fed to the line filling
// and the format commands, with Esc looked for between tokens.
#include "app/format_run.h"

#include <chrono>

#include "app/braille_pages.h"
#include "app/footnotes.h"
#include "app/formatter_state.h"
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

void ResetRun() {
  ResetTextReader();
  FormatterState = FormatterStateRecord{};
  FormatterState.RightMargin = PrintSettings.LastColumn - PrintSettings.FirstColumn + 1;
  FormatterState.SavedRightMargin = FormatterState.RightMargin;
  ResetLineFilling();
  ResetFootnotes();
  ResetPages();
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

bool FormatRun() {
  if (PrinterIsBraille()) return BrailleFormatRun();
  EjectPreviousCopySheet();
  ResetRun();
  SetPrintingOn(true);
  if (PrintSettings.FirstPage > 1) {
    SetPrintingOn(false);
    Announce("IMPULAPG", 1);
  }
  StartLine("");
  FormatterState.Continue = true;
  while (FormatterState.Continue) {
    if (EscPressed()) return false;
    const Token& token = NextToken();
    switch (token.kind) {
      case TokenKind::Blanks:
        AppendBlanks(token.text);
        break;
      case TokenKind::Word:
        AppendWord(token.text);
        break;
      case TokenKind::Command:
        ExecuteCommand(token.text);
        break;
      case TokenKind::End:
        EndParagraph();
        break;
    }
  }
  if (PageRangeEnded() && TextRemains()) {
    WriteLineAndSpeak(platform::Utf8ToCp1252(kSayRangeEnded) + std::to_string(PageCount()));
    WriteLineAndSpeak(platform::Utf8ToCp1252(kSayRestNotPrinted));
  }
  FlushFootnotes();
  return true;
}
