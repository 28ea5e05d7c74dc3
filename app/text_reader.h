// The text reader: bytes of the text to print become blank runs, words,
// format commands and paragraph ends; format commands are carried out here,
// on the formatter's run state (app/formatter_state.h).
#pragma once

#include <string_view>

enum class CharClass { Blank, WordChar, CommandStart, LineEnd, EndOfText };
enum class TokenKind { Blanks, Word, Command, End };

struct Token {
  std::string_view text;
  TokenKind kind;
};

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
