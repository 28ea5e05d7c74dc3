// SPDX-License-Identifier: GPL-3.0-or-later
// The text reader: bytes of the text to print become blank runs, words,
// format commands and paragraph ends, and the format commands are carried
// out on the run context (app/run_context.h). What a command asks of the
// later stages (a paragraph end, a page break, a footnote, a new page
// bottom) is handed back to the caller, FormatRun, which carries it out.
//
// The token interface, for every stage that lays out the text:
// - Blanks: a run of blanks, at most kTokenCapacity of them (a line end
//   that joins two lines of a paragraph comes as one blank, or as an empty
//   run at the start of a paragraph);
// - Word: the characters between blanks, line ends and commands (a tab is
//   one of them: the line filling turns it into blanks); a longer word
//   comes in pieces that follow each other directly;
// - Command: the normalised text between "<" and ">"; "NL" also stands for
//   a line end that ends a paragraph;
// - End: the end of the text.
#pragma once

#include <string_view>

#include "app/run_context.h"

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

// Empties the push-back and forgets that the end of the text was reached;
// called at the start of every copy.
void ResetTextReader();
// Wrong format commands are said one by one (with the line of the text
// where each stands) up to five in a job; the others are counted, and
// SayWrongCommandsLeft says how many at the end of the job.
// ForgetWrongCommands starts a job's count; HoldWrongCommands makes the
// next copies, which read the same text, say nothing of them.
void ForgetWrongCommands();
void HoldWrongCommands();
void SayWrongCommandsLeft();

struct CharPair {
  char c;
  CharClass k;
};
CharPair NextChar();
void PushBack(CharPair pair);
// The token stays valid until the next call. Reads and sets the paragraph
// state of the context; AutoFormat decides what a line end is.
const Token& NextToken(RunContext& s);
// Whether anything but blanks and line ends is left to read; what it reads
// is gone.
bool TextRemains();
// What a command asks of the stages after the text reader; the reader has
// changed the context already, except for a footnote's.
enum class CommandEffect {
  None,
  EndParagraph,   // "NL": the current line ends here
  PageBreak,      // "P": the paragraph ends, the next line begins a page
  BeginFootnote,  // "IROD": end the body's paragraph, then EnterFootnote
  EndFootnote,    // "FROD": end the footnote's paragraph, then LeaveFootnote
  BottomMoved,    // "MI", "EL": the page's bottom is to be computed anew
};
CommandEffect ExecuteCommand(RunContext& s, std::string_view token);
// A footnote's margins (scaled to the footnote font) and plain style, the
// body's kept; and the body's back.
void EnterFootnote(RunContext& s);
void LeaveFootnote(RunContext& s);
// The number after "=", at least 1; a missing or bad number is reported.
int CommandValue(std::string_view token);
