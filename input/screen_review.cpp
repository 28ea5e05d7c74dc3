// SPDX-License-Identifier: GPL-3.0-or-later
// The screen review: a modal key loop that reads the console's 80 x 25 cells
// aloud by screen, line, word, character and field of one colour, searches
// them, jumps to a line and column and copies them to the clipboard.
//
// It lives here, beside the line editor that enters it, rather than in the
// console: it speaks, and the console sits below the speech service. What it
// reads is the console's own screen model, never a terminal's scrollback, so
// it works the same in the window and in the terminal.
#include "input/screen_review.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/braille_display.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/text.h"
#include "speech/settings.h"
#include "speech/speak.h"

namespace {

// Keys of the review's table, by the codes of the console's key table.
constexpr uint8_t kKeyCopy = CtrlKey('C'), kKeySayPositionK = CtrlKey('K'),
                  kKeySayPositionL = CtrlKey('L'), kKeySpace = ' ';
constexpr uint8_t kCodeF1 = FunctionKeyCode(1), kCodeF5 = FunctionKeyCode(5),
                  kCodeF6 = FunctionKeyCode(6), kCodeCtrlF1 = CtrlFunctionKeyCode(1),
                  kCodeCtrlF5 = CtrlFunctionKeyCode(5), kCodeCtrlF9 = CtrlFunctionKeyCode(9);

// CP1252.
constexpr std::string_view kSayEntering = "Revis\xE3o da tela";
constexpr std::string_view kSayLeaving = "Fim da revis\xE3o";
constexpr std::string_view kSayWhichText = "Qual texto";
constexpr std::string_view kSayLineAndColumn = "Entre linha e coluna";
constexpr std::string_view kSayLineAndColumnForm =
    "Digite quatro algarismos dois da linha e dois da coluna";
constexpr std::string_view kSayNotFound = "N\xE3o encontrado";

constexpr int kLineEnd = ScreenColumns + 1;

struct Position {
  int line = 1, column = 1;
};

Position g_at;
// Kept from one search to the next and from one review to the next.
std::string g_search;

uint8_t CharAt(int line, int column) {
  if (line < 1 || line > ScreenRows || column < 1 || column > ScreenColumns) return ' ';
  return ScreenChar(column, line);
}
uint8_t AttrAt(int line, int column) {
  if (line < 1 || line > ScreenRows || column < 1 || column > ScreenColumns) return 0;
  return ScreenAttr(column, line);
}
uint8_t Here() {
  return CharAt(g_at.line, g_at.column);
}

// A word of the screen: digits, A-Z, a-z and the accented letters of
// Portuguese.
bool InReviewWord(uint8_t c) {
  return platform::IsAsciiDigit(c) || platform::IsPortugueseLetter(c);
}
bool IsSeparator(uint8_t c) {
  return c == '!' || c == ':' || c == '?' || c == '|' || (c >= 176 && c <= 223);
}

void Beep() {
  SoundBeep();
}
void Click() {
  SoundClick();
}
void ErrorSignal() {
  Beep();
  Click();
  Beep();
}
void DiscardKeys() {
  while (KeyAvailable()) WaitKey();
}

struct Field {
  int start, end;
};

// The stretch of cells around the position on its line with the position's
// attribute and no separator; empty (start past end) on a separator.
Field FindField() {
  const int line = g_at.line, column = g_at.column;
  if (IsSeparator(CharAt(line, column))) return {column + 1, column - 1};
  const uint8_t attr = AttrAt(line, column);
  auto inside = [&](int c) {
    return c >= 1 && c <= ScreenColumns && AttrAt(line, c) == attr && !IsSeparator(CharAt(line, c));
  };
  int start = column, end = column;
  while (inside(start - 1)) --start;
  while (inside(end + 1)) ++end;
  return {start, end};
}

void GoToLineEnd() {
  int last = 0;
  for (int c = ScreenColumns; c >= 1; --c) {
    if (CharAt(g_at.line, c) != ' ') {
      last = c;
      break;
    }
  }
  g_at.column = last + 1;
}

void ReadWordAt() {
  while (Here() == ' ' && g_at.column < ScreenColumns) ++g_at.column;
  if (Here() == ' ') return;
  std::string word;
  do {
    MoveCursor(g_at.column, g_at.line);
    word += static_cast<char>(Here());
    ++g_at.column;
  } while (InReviewWord(Here()) && g_at.column <= ScreenColumns);
  if (word.size() == 1) {
    // A run of one sign (a rule of dashes, say) is said at most three times
    // and the rest counted in clicks.
    int count = 1;
    while (Here() == static_cast<uint8_t>(word[0]) && g_at.column <= ScreenColumns) {
      ++g_at.column;
      ++count;
    }
    SpeakText(std::string(static_cast<size_t>(count < 3 ? count : 3), word[0]));
    if (count > 3)
      for (int i = 0; i < 3; ++i) Click();
    return;
  }
  bool consonants_only = true;
  for (char c : word)
    consonants_only = consonants_only && platform::IsAsciiConsonant(static_cast<uint8_t>(c));
  if (consonants_only)
    SpellText(word);
  else
    SpeakText(word);
}

// Says the word a move landed in, whole, the position staying where it
// landed.
void SayWordHere() {
  const Position landed = g_at;
  while (g_at.column > 1 && InReviewWord(Here()) &&
         InReviewWord(CharAt(g_at.line, g_at.column - 1)))
    --g_at.column;
  ReadWordAt();
  g_at = landed;
}

// At the line end, the line's last word is what the user is after.
void SayLastWord() {
  const Position landed = g_at;
  int c = g_at.column - 1;
  while (c > 1 && CharAt(g_at.line, c - 1) != ' ') --c;
  if (c >= 1 && CharAt(g_at.line, c) != ' ') {
    g_at.column = c;
    ReadWordAt();
  }
  g_at = landed;
}

void ReadRange(int first_line, int first_column, int last_line, int last_column, bool restore) {
  if (first_line == last_line && last_column < first_column) {
    Beep();
    return;
  }
  const Position saved = g_at;
  g_at.column = first_column;
  for (int line = first_line; line <= last_line; ++line) {
    g_at.line = line;
    const int last = line == last_line ? last_column : ScreenColumns;
    if (EngineActive()) {
      std::string text;
      for (int c = g_at.column; c <= last; ++c) text += static_cast<char>(CharAt(line, c));
      SpeakText(text);
    } else {
      do {
        ReadWordAt();
        while (g_at.column <= last && Here() == ' ') ++g_at.column;
      } while (g_at.column <= last && !KeyAvailable());
    }
    if (KeyAvailable()) break;
    g_at.column = 1;
    Click();
  }
  SpeechBusy();
  if (last_column >= ScreenColumns) GoToLineEnd();
  if (restore) g_at = saved;
}

void ReadLine() {
  ReadRange(g_at.line, 1, g_at.line, ScreenColumns, true);
}

void PreviousWord() {
  --g_at.column;
  while (g_at.column > 0 && Here() == ' ') --g_at.column;
  if (g_at.column > 0) {
    while (g_at.column > 0 && Here() != ' ') --g_at.column;
    if (g_at.column > 0)
      Click();
    else
      Beep();
    ++g_at.column;
  } else {
    Beep();
    g_at.column = 1;
  }
}

void NextWord() {
  while (g_at.column <= ScreenColumns && Here() != ' ') ++g_at.column;
  while (g_at.column <= ScreenColumns && Here() == ' ') ++g_at.column;
  if (g_at.column != kLineEnd) {
    Click();
    SayWordHere();
  } else {
    Beep();
    GoToLineEnd();
  }
}

bool IsPlainLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void GoToFirstLetter() {
  for (int line = 1; line <= ScreenRows; ++line)
    for (int c = 1; c <= ScreenColumns; ++c)
      if (IsPlainLetter(CharAt(line, c))) {
        g_at = {line, c};
        return;
      }
}

void GoToLastLetter() {
  for (int line = ScreenRows; line >= 1; --line)
    for (int c = ScreenColumns; c >= 1; --c)
      if (IsPlainLetter(CharAt(line, c))) {
        g_at = {line, c};
        return;
      }
}

void SayPosition() {
  SpeakText(std::to_string(g_at.line) + " " + std::to_string(g_at.column));
}

void CopyScreen() {
  std::string text;
  text.reserve(ScreenRows * (ScreenColumns + 2));
  for (int line = 1; line <= ScreenRows; ++line) {
    for (int c = 1; c <= ScreenColumns; ++c) text += static_cast<char>(CharAt(line, c));
    text += "\r\n";
  }
  CopyToClipboard(text);
}

// A key of the queue; a two-byte code comes back as its second byte with
// `extended` set.
uint8_t ReadKey(bool& extended) {
  uint8_t key = WaitKey();
  extended = key == 0;
  if (extended) key = WaitKey();
  return key;
}

// A prompt of the review stands on the last row while it is answered, over
// what the row showed, which comes back afterwards.
struct ShownPrompt {
  std::vector<uint8_t> chars, attrs;
  uint8_t attribute;
};

void UpdatePrompt(std::string_view prompt, std::string_view answer) {
  std::string text = std::string(prompt) + ": " + std::string(answer);
  text.resize(std::min(text.size(), static_cast<size_t>(ScreenColumns - 1)));
  MoveCursor(1, ScreenRows);
  ConsoleWrite(text.data(), text.size());
  ClearToLineEnd();
  MoveCursor(static_cast<int>(text.size()) + 1, ScreenRows);
}

// Saves the last row and shows the prompt there, with nothing answered yet.
ShownPrompt ShowPrompt(std::string_view prompt) {
  ShownPrompt saved{{}, {}, TextAttribute()};
  for (int c = 1; c <= ScreenColumns; ++c) {
    saved.chars.push_back(ScreenChar(c, ScreenRows));
    saved.attrs.push_back(ScreenAttr(c, ScreenRows));
  }
  UpdatePrompt(prompt, "");
  return saved;
}

void HidePrompt(const ShownPrompt& saved) {
  // The bottom-right cell is never written: it would scroll the screen.
  int c = 1;
  while (c < ScreenColumns) {
    const uint8_t attr = saved.attrs[static_cast<size_t>(c - 1)];
    int end = c;
    while (end < ScreenColumns && saved.attrs[static_cast<size_t>(end - 1)] == attr) ++end;
    SetTextAttribute(attr);
    MoveCursor(c, ScreenRows);
    ConsoleWrite(reinterpret_cast<const char*>(saved.chars.data() + c - 1),
                 static_cast<size_t>(end - c));
    c = end;
  }
  SetTextAttribute(saved.attribute);
}

void GoToLineAndColumn() {
  const ShownPrompt shown = ShowPrompt(kSayLineAndColumn);
  std::string typed;
  SpeakText(kSayLineAndColumn);
  int digits[4];
  for (int& d : digits) {
    bool extended;
    const uint8_t key = ReadKey(extended);
    if (extended || key < '0' || key > '9') {
      HidePrompt(shown);
      Beep();
      Beep();
      // The form is said: a user who typed 5 12 learns that it is 0512.
      SpeakText(kSayLineAndColumnForm);
      return;
    }
    SpeakChar(key);
    typed += static_cast<char>(key);
    UpdatePrompt(kSayLineAndColumn, typed);
    d = key - '0';
  }
  HidePrompt(shown);
  g_at = {digits[0] * 10 + digits[1], digits[2] * 10 + digits[3]};
}

// Letters compared without case and accents: "digite" finds "Digite" and
// "acao" finds "AÇÃO".
uint8_t Folded(uint8_t c) {
  // CP1252 capitals from 0xC0 (À) to 0xDD (Ý) and their base letters.
  constexpr std::string_view kBase = "AAAAAAACEEEEIIIIDNOOOOO\xD7OUUUUY";
  c = platform::Cp1252Upper(c);
  if (c >= 0xC0 && c <= 0xDD) return static_cast<uint8_t>(kBase[c - 0xC0]);
  return c;
}

std::string FoldedText(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(Folded(static_cast<uint8_t>(c)));
  return folded;
}

// The first occurrence on `line` that begins in columns from..to.
bool FindOnLine(const std::string& wanted, int line, int from, int to, int& found) {
  std::string cells;
  for (int c = 1; c <= ScreenColumns; ++c) cells += static_cast<char>(Folded(CharAt(line, c)));
  for (size_t at = cells.find(wanted, static_cast<size_t>(std::max(from, 1) - 1));
       at != std::string::npos && static_cast<int>(at) + 1 <= to; at = cells.find(wanted, at + 1)) {
    found = static_cast<int>(at) + 1;
    return true;
  }
  return false;
}

// From just after the position to the end of the screen, then from its top
// round to the position: nothing on the screen is out of reach.
void Search() {
  if (!g_search.empty()) {
    const std::string wanted = FoldedText(g_search);
    const int line = g_at.line, column = g_at.column;
    int found = 0;
    for (int step = 0; step <= ScreenRows; ++step) {
      const int l = (line - 1 + step) % ScreenRows + 1;
      const int from = step == 0 ? column + 1 : 1;
      const int to = step == ScreenRows ? column : ScreenColumns;
      if (FindOnLine(wanted, l, from, to, found)) {
        g_at = {l, found};
        Click();
        return;
      }
    }
  }
  // Not found: two beeps, the words too, unlike the end of the review.
  Beep();
  Beep();
  SpeakText(kSayNotFound);
}

void AskAndSearch() {
  g_search.clear();
  const ShownPrompt shown = ShowPrompt(kSayWhichText);
  SpeakText(kSayWhichText);
  for (;;) {
    bool extended;
    const uint8_t key = ReadKey(extended);
    if (extended) {
      // A function or cursor key is no part of a text on the screen.
      Beep();
      continue;
    }
    if (key == kKeyEsc) {
      HidePrompt(shown);
      return;
    }
    if (key == kKeyEnter) {
      HidePrompt(shown);
      Search();
      return;
    }
    if (key == kKeyBackspace) {
      if (!g_search.empty()) {
        PlayRecordedMessage("_DEL");
        SpeakChar(static_cast<uint8_t>(g_search.back()));
        g_search.pop_back();
        UpdatePrompt(kSayWhichText, g_search);
      }
      continue;
    }
    g_search += static_cast<char>(key);
    UpdatePrompt(kSayWhichText, g_search);
    SpeakChar(key);
  }
}

uint8_t Upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// What a two-letter command reads: I (up to the position), T (all) or F
// (from the position) of the screen (T), the line (L) or the field (C).
void ReadPart(uint8_t which, uint8_t part) {
  const int line = g_at.line, column = g_at.column;
  if (part == 'T') {
    if (which == 'T') ReadRange(1, 1, ScreenRows, ScreenColumns, false);
    if (which == 'I') ReadRange(1, 1, line, column - 1, false);
    if (which == 'F') ReadRange(line, column, ScreenRows, ScreenColumns, false);
  } else if (part == 'L') {
    if (which == 'T') ReadRange(line, 1, line, ScreenColumns, true);
    if (which == 'I') ReadRange(line, 1, line, column - 1, true);
    if (which == 'F') ReadRange(line, column, line, ScreenColumns, true);
  } else {
    const Field field = FindField();
    if (which == 'T') ReadRange(line, field.start, line, field.end, true);
    if (which == 'I') ReadRange(line, field.start, line, column, true);
    if (which == 'F') ReadRange(line, column, line, field.end, true);
  }
}

// The first letter is F, I, L or T (L counts as T), the second C, L or T.
void TwoLetterCommand(uint8_t first) {
  first = Upper(first);
  if (first == 'L') first = 'T';
  if (first != 'F' && first != 'I' && first != 'T') {
    ErrorSignal();
    return;
  }
  bool extended;
  const uint8_t second = Upper(ReadKey(extended));
  if (extended || (second != 'C' && second != 'L' && second != 'T')) {
    ErrorSignal();
    return;
  }
  ReadPart(first, second);
}

void ExtendedKey(uint8_t code) {
  switch (code) {
    case kCodeLeft:
      if (g_at.column <= 1)
        Beep();
      else
        SpeakChar(CharAt(g_at.line, g_at.column - 1));
      --g_at.column;
      break;
    case kCodeRight:
      SpeakChar(Here());
      ++g_at.column;
      break;
    case kCodeHome:
      g_at.column = 1;
      SayWordHere();
      break;
    case kCodeEnd:
      GoToLineEnd();
      SayLastWord();
      break;
    case kCodeUp:
      g_at = {g_at.line - 1, 1};
      if (g_at.line < 1) {
        Beep();
        g_at.line = 1;
      } else {
        ReadLine();
      }
      break;
    case kCodeDown:
      g_at = {g_at.line + 1, 1};
      Click();
      if (g_at.line > ScreenRows) {
        Beep();
        g_at.line = ScreenRows;
      } else {
        ReadLine();
      }
      break;
    case kCodePageUp:
      g_at = {1, 1};
      ReadLine();
      break;
    case kCodePageDown:
      g_at = {ScreenRows, 1};
      ReadLine();
      break;
    case kCodeCtrlPageUp:
      GoToFirstLetter();
      ReadLine();
      break;
    case kCodeCtrlPageDown:
      GoToLastLetter();
      ReadLine();
      break;
    case kCodeCtrlLeft:
      PreviousWord();
      break;
    case kCodeCtrlRight:
      NextWord();
      break;
    case kCodeF1:
      if (!(KeyAvailable() && EngineActive())) ReadWordAt();
      if (g_at.column >= ScreenColumns) {
        Click();
        GoToLineEnd();
      }
      break;
    case kCodeCtrlF1:
      ReadPart('T', 'C');
      break;
    case kCodeF5:
      AskAndSearch();
      break;
    case kCodeCtrlF5:
      Search();
      break;
    case kCodeF6:
      GoToLineAndColumn();
      break;
    case kCodeDisplayRoute:
      DisplayRoutedCell(g_at.column, g_at.line);
      Click();
      break;
    default:
      ErrorSignal();
  }
}

// The review's keys, said one by one and without punctuation (which the
// voice names); any key cuts the list and is the next command. CP1252.
constexpr std::string_view kHelp[] = {
    "Teclas da revis\xE3o",
    "Esc ou Control R volta \xE0 pergunta",
    "Espa\xE7o l\xEA a linha",
    "Seta para cima ou para baixo l\xEA a linha anterior ou a seguinte",
    "Page Up e Page Down l\352em a primeira e a \xFAltima linha",
    "Seta para a esquerda ou para a direita l\xEA o caractere anterior ou o seguinte",
    "Control com as setas vai \xE0 palavra anterior ou \xE0 seguinte",
    "Home e End v\xE3o ao in\355cio e ao fim da linha",
    "Tab vai ao campo seguinte",
    "F1 l\xEA a palavra e Control F1 l\xEA o campo",
    "F5 procura um texto e Control F5 procura de novo",
    "F6 vai a uma linha e coluna",
    "Control K diz a linha e a coluna",
    "Control C copia a tela",
    "Comandos de duas letras",
    "a primeira T tudo I do in\355cio at\xE9 a posi\xE7\xE3o F da posi\xE7\xE3o ao fim",
    "a segunda T a tela L a linha C o campo",
    "T T l\xEA a tela toda e F L o resto da linha",
    "A diz estas teclas",
};

void SayHelp() {
  for (std::string_view line : kHelp) {
    if (KeyAvailable()) return;
    SpeakText(line);
    while (SpeechBusy()) WaitMessage();
  }
}

// Returns false at Escape.
bool ReviewKey() {
  bool extended;
  const uint8_t key = ReadKey(extended);
  if (extended) {
    ExtendedKey(key);
    return true;
  }
  switch (key) {
    case kKeyEsc:
    case kKeyReview:
      return false;
    case kKeySpace:
      ReadLine();
      break;
    case kKeyEnter:
      g_at = {g_at.line + 1, 1};
      Click();
      break;
    case kKeyBackspace:
      ExtendedKey(kCodeLeft);
      break;
    case kKeyTab: {
      const Field field = FindField();
      g_at.column = field.end + 2;
      if (g_at.column > ScreenColumns) {
        GoToLineEnd();
      } else {
        Click();
        SayWordHere();
      }
      break;
    }
    case kKeySayPositionK:
    case kKeySayPositionL:
      SayPosition();
      break;
    case kKeyCopy:
      CopyScreen();
      break;
    case 'A':
    case 'a':
    case '?':
      SayHelp();
      break;
    default:
      if (IsPlainLetter(key))
        TwoLetterCommand(key);
      else
        ErrorSignal();
  }
  return true;
}

// A position off the screen is put back on it with a warning, and the keys
// typed ahead are thrown away: they were meant for a place that is not there.
void CorrectPosition() {
  auto correct = [](int& value, int limit) {
    Beep();
    DiscardKeys();
    value = limit;
  };
  if (g_at.column < 1) correct(g_at.column, 1);
  if (g_at.column > kLineEnd) correct(g_at.column, ScreenColumns);
  if (g_at.line < 1) correct(g_at.line, 1);
  if (g_at.line > ScreenRows) correct(g_at.line, ScreenRows);
}

}  // namespace

bool IsReviewKey(uint8_t key, uint8_t code) {
  if (key == kKeyReview) return true;
  return key == 0 && code == kCodeCtrlF9 && (LastKeyMods() & kModAlt);
}

// Entering and leaving are said in words: a beep is what the edges of the
// screen sound, and would tell the user nothing here.
void ScreenReview() {
  SpeakText(kSayEntering);
  const int saved_column = CursorColumn(), saved_row = CursorRow();
  g_at = {saved_row, saved_column};
  const bool routing = DisplayTakeRouting(true);
  bool going = true;
  while (going) {
    MoveCursor(g_at.column, g_at.line);
    DisplayFollowReview(g_at.line, g_at.column);
    going = ReviewKey();
    CorrectPosition();
  }
  DisplayFollowCursor();
  DisplayTakeRouting(routing);
  SpeakText(kSayLeaving);
  MoveCursor(saved_column, saved_row);
}
