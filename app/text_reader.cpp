// SPDX-License-Identifier: GPL-3.0-or-later
// The text reader and the format command language. The text arrives one
// byte at a time; one byte of push-back is enough for every decision, so
// nothing of the text is held beyond the token being built. Commands change
// the run context and say what else they ask for; the reader calls no later
// stage.
#include "app/text_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/input_file.h"
#include "app/messages.h"
#include "app/print_settings.h"
#include "console/screen.h"
#include "platform/text.h"
#include "speech/speak.h"

namespace {

bool g_has_pending = false;
CharPair g_pending{' ', CharClass::EndOfText};
// Once the end (or a read error) has been met, the file is not asked again:
// a read error is announced once, however often the end is looked at.
bool g_ended = false;
// A line end dropped before a command still separates the last word before
// it from a word that follows the command on its line.
bool g_blank_owed = false;
Token g_token;

// The text of the token being read; a token is at most kTokenCapacity long.
char g_text[kTokenCapacity];
size_t g_length = 0;

void Append(char c) {
  if (g_length < kTokenCapacity) g_text[g_length++] = c;
}

// Blanks off both ends; the name (the part before the first "=") in capitals.
std::string_view Normalised() {
  std::string_view token(g_text, g_length);
  const size_t first = token.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  token = token.substr(first, token.find_last_not_of(' ') + 1 - first);
  char* name = g_text + first;
  const size_t equals = token.find('=');
  const size_t name_end = equals == std::string_view::npos ? token.size() : equals;
  for (size_t i = 0; i < name_end; ++i) {
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
  }
  return token;
}

// The line of the text being read, counted from 1, and the line where the
// command being read began.
long long g_line = 1;
long long g_command_line = 1;
// Wrong commands are said one by one only up to a few in the whole run, and
// only in its first copy (every copy reads the same text): thousands of them
// would take the user half an hour to hear. The rest are counted.
constexpr int kWrongCommandsSaid = 5;
bool g_wrong_heard = true;
int g_wrong_said = 0;
long long g_wrong_unsaid = 0;

void ReportBadCommand(std::string_view token) {
  if (!g_wrong_heard) return;
  if (g_wrong_said == kWrongCommandsSaid) {
    ++g_wrong_unsaid;
    return;
  }
  ++g_wrong_said;
  Announce("IMFORINV", 1);
  StdOutWrite(token);
  StdOutLineEnd();
  SpellText(token);
  WriteLineAndSpeak("na linha " + std::to_string(g_command_line));
}

// Nearest integer, halves to the even neighbour; kept far inside int so
// that absurd font sizes cannot overflow it.
int ScaleMargin(int margin, double factor) {
  return static_cast<int>(std::clamp(std::nearbyint(factor * margin), -1e6, 1e6));
}

}  // namespace

void EnterFootnote(RunContext& s) {
  s.FootnoteMode = true;
  s.SavedRightMargin = s.RightMargin;
  s.SavedLeftMargin = s.LeftMargin;
  s.SavedStyle = s.CurrentStyle;
  // A footnote font size of 0 (or less) has no ratio to the text font: the
  // margins then stay as they are rather than dividing by zero.
  const PrintSettingsRecord& settings = *s.settings;
  const double f = settings.FootnoteFontSize > 0
                       ? static_cast<double>(settings.FontSize) / settings.FootnoteFontSize
                       : 1.0;
  s.LeftMargin = ScaleMargin(s.LeftMargin, f);
  s.RightMargin = ScaleMargin(s.RightMargin, f);
  s.CurrentStyle = 0;
}

void LeaveFootnote(RunContext& s) {
  s.FootnoteMode = false;
  s.LeftMargin = s.SavedLeftMargin;
  s.RightMargin = s.SavedRightMargin;
  s.CurrentStyle = s.SavedStyle;
}

namespace {

void SetStyleBit(RunContext& s, StyleValue bit, bool on) {
  StyleValue& style = s.CurrentStyle;
  style = static_cast<StyleValue>(on ? style | bit : style & ~bit);
}

// The title of "TIT": from the fourth character on, without the blanks
// before and after the "=".
std::string TitleOf(std::string_view token) {
  std::string_view rest = token.size() > 3 ? token.substr(3) : std::string_view{};
  auto skip_blanks = [&rest] {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  };
  skip_blanks();
  if (!rest.empty() && rest.front() == '=') rest.remove_prefix(1);
  skip_blanks();
  return std::string(rest);
}

constexpr std::array<CharClass, 256> kClasses = [] {
  std::array<CharClass, 256> classes;
  classes.fill(CharClass::WordChar);
  classes[10] = CharClass::LineEnd;
  classes[' '] = CharClass::Blank;
  classes['<'] = CharClass::CommandStart;
  return classes;
}();

// The next pair from the file itself, past the push-back.
inline CharPair ReadPair() {
  for (;;) {
    if (g_ended) return {' ', CharClass::EndOfText};
    const int b = ReadInputByte();
    if (b < 0) {
      g_ended = true;
      if (InputFileFailed()) Announce("IMERRLEI", 1);
      return {' ', CharClass::EndOfText};
    }
    if (b == 10) ++g_line;
    if (b != 13) return {static_cast<char>(b), kClasses[static_cast<size_t>(b)]};
  }
}

}  // namespace

bool TextRemains() {
  for (;;) {
    const CharPair pair = NextChar();
    if (pair.k == CharClass::EndOfText) return false;
    if (pair.k != CharClass::Blank && pair.k != CharClass::LineEnd) return true;
  }
}

void ResetTextReader() {
  g_has_pending = false;
  g_ended = false;
  g_blank_owed = false;
  g_line = 1;
}

void ForgetWrongCommands() {
  g_wrong_heard = true;
  g_wrong_said = 0;
  g_wrong_unsaid = 0;
}

void HoldWrongCommands() {
  g_wrong_heard = false;
}

void SayWrongCommandsLeft() {
  if (g_wrong_unsaid == 0) return;
  Announce("IMFORMAI", 0);
  WriteAndSpeakNumber(g_wrong_unsaid);
  StdOutLineEnd();
  g_wrong_unsaid = 0;
}

CharPair NextChar() {
  if (g_has_pending) {
    g_has_pending = false;
    return g_pending;
  }
  return ReadPair();
}

void PushBack(CharPair pair) {
  g_pending = pair;
  g_has_pending = true;
}

namespace {

const Token& Yield(std::string_view text, TokenKind kind) {
  g_token.text = text;
  g_token.kind = kind;
  return g_token;
}

// The blank a line end owes is given before the word that follows a command
// on the line; `next` is read again after it.
const Token& OwedBlank(CharPair next) {
  PushBack(next);
  return Yield(" ", TokenKind::Blanks);
}

// A run of blanks or of word characters from its first character on.
const Token& ReadRun(RunContext& s, CharPair first) {
  const CharClass run = first.k;
  g_length = 0;
  g_text[g_length++] = first.c;
  // Past the capacity a word goes on in the next token; a blank run longer
  // than a line is as good as one exactly that long, its rest is dropped.
  CharPair p = ReadPair();
  for (; p.k == run; p = ReadPair()) {
    if (g_length < kTokenCapacity)
      g_text[g_length++] = p.c;
    else if (run == CharClass::WordChar)
      break;
  }
  PushBack(p);
  s.AtParagraphStart = false;
  return Yield(std::string_view(g_text, g_length),
               run == CharClass::Blank ? TokenKind::Blanks : TokenKind::Word);
}

// "<<" prints one "<": a word that has been added to the paragraph.
const Token& DoubledLess(RunContext& s) {
  if (g_blank_owed) {
    g_blank_owed = false;
    // The "<" comes back as the first character of a word.
    if (!s.AtParagraphStart) return OwedBlank({'<', CharClass::WordChar});
  }
  s.AtParagraphStart = false;
  return Yield("<", TokenKind::Word);
}

// The command's characters from `first` up to ">" or the line end, both
// dropped; the end of the text ends it too and is read again.
void ReadCommandText(CharPair first) {
  g_length = 0;
  if (first.k == CharClass::EndOfText) {
    PushBack(first);
    return;
  }
  Append(first.c);
  for (;;) {
    const CharPair p = NextChar();
    if (p.k == CharClass::EndOfText) {
      PushBack(p);
      return;
    }
    if (p.k == CharClass::LineEnd || p.c == '>') return;
    Append(p.c);
  }
}

// What follows a "<".
const Token& ReadCommand(RunContext& s) {
  g_command_line = g_line;
  const CharPair first = NextChar();
  if (first.k == CharClass::CommandStart) return DoubledLess(s);
  ReadCommandText(first);
  const std::string_view text = Normalised();
  if (text == "NL") {
    // A line end right after "NL" is the same paragraph end.
    const CharPair p = NextChar();
    if (p.k != CharClass::LineEnd) PushBack(p);
  }
  return Yield(text, TokenKind::Command);
}

// A line end ends the paragraph unless AutoFormat joins it to the next
// line, as a blank. Null when a command follows on the next line: whether
// the line end separates two words is known once the command has been read.
const Token* ReadLineEnd(RunContext& s) {
  if (s.LastWasParagraphEnd || !s.settings->AutoFormat) return &Yield("NL", TokenKind::Command);
  const CharPair p = NextChar();
  if (p.k == CharClass::WordChar) {
    PushBack(p);
    return &Yield(s.AtParagraphStart ? "" : " ", TokenKind::Blanks);
  }
  if (p.k == CharClass::CommandStart) {
    g_blank_owed = true;
    PushBack(p);
    return nullptr;
  }
  s.LastWasParagraphEnd = true;
  // One blank of the next line's indentation is lost with the line end.
  if (p.k != CharClass::Blank) PushBack(p);
  return &Yield("NL", TokenKind::Command);
}

}  // namespace

const Token& NextToken(RunContext& s) {
  for (;;) {
    const CharPair p = NextChar();
    if (p.k != CharClass::LineEnd) s.LastWasParagraphEnd = false;
    if (g_blank_owed && p.k != CharClass::CommandStart) {
      g_blank_owed = false;
      if (p.k == CharClass::WordChar && !s.AtParagraphStart) return OwedBlank(p);
    }
    switch (p.k) {
      case CharClass::Blank:
      case CharClass::WordChar:
        return ReadRun(s, p);
      case CharClass::CommandStart:
        return ReadCommand(s);
      case CharClass::LineEnd:
        if (const Token* token = ReadLineEnd(s)) return *token;
        break;
      case CharClass::EndOfText:
        s.Continue = false;
        return Yield({}, TokenKind::End);
    }
  }
}

int CommandValue(std::string_view token) {
  const size_t equals = token.find('=');
  if (equals == std::string_view::npos) {
    ReportBadCommand(token);
    return 1;
  }
  const platform::ParsedInteger value =
      platform::ParseInteger(token.substr(equals + 1), {.leading_blanks = true});
  if (!value.whole) ReportBadCommand(token);
  return value.value > 0 ? value.value : 1;
}

namespace {

// Command names have at most four characters: packed with their length into
// one number, they are told apart by a switch rather than by a chain of
// string comparisons, which cost a tenth of the run on texts rich in styles.
constexpr uint64_t PackedName(std::string_view name) {
  uint64_t packed = name.size();
  for (char c : name) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed;
}

}  // namespace

CommandEffect ExecuteCommand(RunContext& s, std::string_view token) {
  PrintSettingsRecord& settings = *s.settings;
  std::string_view name = token.substr(0, std::min(token.find('='), token.size()));
  if (name.size() > 4) name = name.substr(0, 4);
  if (name.empty()) return CommandEffect::None;

  if (name.size() == 3 && name[0] == 'C' && name[1] == 'E' && name[2] >= '0' && name[2] <= '7') {
    s.CurrentStyle = static_cast<StyleValue>((s.CurrentStyle & 0x00FF) | ((name[2] - '0') << 8));
    return CommandEffect::None;
  }
  switch (PackedName(name)) {
    case PackedName("MS"):
      settings.FirstLine = HeldInRange(CommandValue(token), kPageLineRange, name);
      break;
    case PackedName("MI"):
      settings.LastLine = HeldInRange(CommandValue(token), kPageLineRange, name);
      return CommandEffect::BottomMoved;
    case PackedName("ME"):
      s.LeftMargin = HeldInRange(CommandValue(token), kColumnRange, name);
      break;
    case PackedName("MD"):
      s.RightMargin = HeldInRange(CommandValue(token), kColumnRange, name);
      break;
    case PackedName("EL"):
      settings.Spacing = HeldInRange(CommandValue(token), kSpacingCommandRange, name);
      return CommandEffect::BottomMoved;
    case PackedName("TIT"):
      s.Title = TitleOf(token);
      s.TitleOn = true;
      break;
    case PackedName("NTIT"):
      s.TitleOn = false;
      break;
    case PackedName("AL"):
    case PackedName("NAL"):
      settings.Justify = name.size() == 2;
      break;
    case PackedName("SS"):
    case PackedName("NSS"):
      settings.Hyphenate = name.size() == 2;
      break;
    case PackedName("AF"):
    case PackedName("NAF"):
      settings.AutoFormat = name.size() == 2;
      break;
    case PackedName("C"):
      s.CentreParagraph = true;
      break;
    case PackedName("IN"):
    case PackedName("FN"):
      SetStyleBit(s, kStyleBold, name[0] == 'I');
      break;
    case PackedName("II"):
    case PackedName("FI"):
      SetStyleBit(s, kStyleItalic, name[0] == 'I');
      break;
    case PackedName("IS"):
    case PackedName("FS"):
      SetStyleBit(s, kStyleUnderline, name[0] == 'I');
      break;
    case PackedName("ISO"):
    case PackedName("FSO"):
      SetStyleBit(s, kStyleSuperscript, name[0] == 'I');
      break;
    case PackedName("ISU"):
    case PackedName("FSU"):
      SetStyleBit(s, kStyleSubscript, name[0] == 'I');
      break;
    case PackedName("NL"):
      return CommandEffect::EndParagraph;
    case PackedName("P"):
      return CommandEffect::PageBreak;
    case PackedName("IROD"):
      if (s.FootnoteMode)
        ReportBadCommand(token);
      else
        return CommandEffect::BeginFootnote;
      break;
    case PackedName("FROD"):
      if (s.FootnoteMode)
        return CommandEffect::EndFootnote;
      else
        ReportBadCommand(token);
      break;
    default:
      ReportBadCommand(token);
  }
  return CommandEffect::None;
}
