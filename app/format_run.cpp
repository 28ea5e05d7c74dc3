// One formatting run: the tokens of the text reader fed to the line filling
// and the format commands, with Esc looked for between tokens.
#include "app/format_run.h"

#include "app/footnotes.h"
#include "app/line_filling.h"
#include "app/messages.h"
#include "app/pages.h"
#include "app/print_settings.h"
#include "app/text_reader.h"
#include "console/window.h"

namespace {

constexpr uint8_t kEsc = 27;

void ResetRun() {
  ResetTextReader();
  FormatterState = FormatterStateRecord{};
  FormatterState.RightMargin = PrintSettings.LastColumn - PrintSettings.FirstColumn + 1;
  FormatterState.SavedRightMargin = FormatterState.RightMargin;
  ResetLineFilling();
  ResetFootnotes();
  ResetPages();
}

// True when the user asked to stop. Other keys are dropped; a two-byte key
// is dropped whole, so that its second byte is never taken for Esc.
bool EscPressed() {
  if (!KeyAvailable()) return false;
  const uint8_t key = WaitKey();
  if (key == 0 && KeyAvailable()) WaitKey();
  return key == kEsc;
}

}  // namespace

bool FormatRun() {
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
    const Token token = NextToken();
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
  FlushFootnotes();
  return true;
}
