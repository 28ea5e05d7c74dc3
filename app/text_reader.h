// The text reader: bytes of the text to print become blank runs, words,
// format commands and paragraph ends; format commands are carried out here.
// Also the formatter's run state, shared by the line filling, the pages and
// the footnotes.
#pragma once

#include <string>
#include <string_view>

#include "app/page_device.h"

enum class CharClass { Blank, WordChar, CommandStart, LineEnd, EndOfText };
enum class TokenKind { Blanks, Word, Command, End };

struct Token {
  std::string_view text;
  TokenKind kind;
};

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

// A token never holds more than this many characters: a longer word comes
// as several Word tokens in a row (which the line filling joins), a longer
// blank run is cut (a line cannot hold more blanks anyway), and a longer
// command keeps its first characters.
constexpr size_t kTokenCapacity = 255;

// Empties the push-back and forgets that the end of the text was reached.
void ResetTextReader();

struct CharPair {
  char c;
  CharClass k;
};
CharPair NextChar();
void PushBack(CharPair pair);
// The token stays valid until the next call.
const Token& NextToken();
// Whether anything but blanks and line ends is left to read; what it reads
// is gone.
bool TextRemains();
void ExecuteCommand(std::string_view token);
// The number after "=", at least 1; a missing or bad number is reported.
int CommandValue(std::string_view token);
