// SPDX-License-Identifier: GPL-3.0-or-later
// The speaking line editor and the numeric answers built on it.
//
// While editing, the field is always MaxLen characters long, padded with
// blanks, so that every position the cursor can reach holds a character;
// positions are 1-based as the screen's columns are. The field is shown in
// a window of Width columns that scrolls with the cursor; a selection made
// with Shift is shown on background colour 8.
#include "input/line_editor.h"

#include <algorithm>
#include <string_view>

#include "console/braille_display.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "input/screen_review.h"
#include "platform/text.h"
#include "speech/numbers.h"
#include "speech/settings.h"
#include "speech/speak.h"
#include "speech/tones_open.h"

namespace {

constexpr int kLongestField = 2048;
constexpr uint8_t kSelectionBackground = 8;

// What the editor's keys do, by the codes of the console's key table.
constexpr uint8_t kKeyCopy = CtrlKey('C'), kKeyBlankToEnd = CtrlKey('D'),
                  kKeySayPosition = CtrlKey('K'), kKeyDeleteBefore = CtrlKey('S'),
                  kKeyRestore = CtrlKey('U'), kKeyPaste = CtrlKey('V'), kKeyBlankAll = CtrlKey('Y'),
                  kKeyTones = CtrlKey('\\'), kKeyDeleteWord = kKeyCtrlBackspace;
// Typed characters that the editor takes as commands: say the text, and
// nothing at all.
constexpr uint8_t kKeySayText = 222, kKeyNothing = 223;
constexpr uint8_t kCodeF1 = FunctionKeyCode(1), kCodeF4 = FunctionKeyCode(4),
                  kCodeF8 = FunctionKeyCode(8), kCodeF12 = FunctionKeyCode(12),
                  kCodeCtrlF1 = CtrlFunctionKeyCode(1), kCodeCtrlF4 = CtrlFunctionKeyCode(4),
                  kCodeCtrlF8 = CtrlFunctionKeyCode(8), kCodeCtrlF9 = CtrlFunctionKeyCode(9);
// Alt+F1 answers the field with the code of Ctrl+F11.
constexpr uint8_t kCodeAltF1Result = CtrlFunctionKeyCode(11);
// Alt with the letters of the top row from Q to E, and with the digits.
constexpr uint8_t kCodeAltQ = AltLetterCode('Q'), kCodeAltE = AltLetterCode('E'),
                  kCodeAlt1 = AltDigitCode('1'), kCodeAlt0 = AltDigitCode('0');

// A word made only of these letters is an abbreviation and is spelled.
constexpr std::string_view kSpelledConsonants = "BCDFGHJKLMNPQRSTVXZ";
// Stripped from both ends of the word that F12 opens.
constexpr std::string_view kOpenTrim = "\"(*-.<=>[_{";

struct Editor {
  std::string text;  // always max_len characters while editing
  int max_len = 0;
  int x = 1, y = 1;
  int width = 1;
  int cursor = 1;
  int first_visible = 1;
  std::string initial;
  int anchor = 0, sel_end = 0;  // 0: no selection
  bool first_key = true;

  char At(int p) const { return text[static_cast<size_t>(p - 1)]; }
  void Set(int p, char c) { text[static_cast<size_t>(p - 1)] = c; }
};

using platform::IsAsciiDigit;
using platform::IsAsciiLetter;
// A word's letters, for moving and speaking by words: every byte above ASCII
// counts as one.
using platform::IsAsciiLetterOrHigh;

bool ShiftHeld() {
  return LastKeyMods() & kModShift;
}
bool AltHeld() {
  return LastKeyMods() & kModAlt;
}

int LastNonBlank(const Editor& e) {
  for (int p = e.max_len; p >= 1; --p)
    if (e.At(p) != ' ') return p;
  return 0;
}

std::string Trimmed(const Editor& e) {
  return e.text.substr(0, static_cast<size_t>(LastNonBlank(e)));
}

bool HasSelection(const Editor& e) {
  return e.anchor != 0 && e.sel_end != 0 && e.anchor != e.sel_end;
}
void DropSelection(Editor& e) {
  e.anchor = e.sel_end = 0;
}

void PadField(Editor& e) {
  e.text.resize(static_cast<size_t>(e.max_len), ' ');
}

void Scroll(Editor& e) {
  if (e.cursor < e.first_visible) e.first_visible = e.cursor;
  if (e.first_visible + e.width < e.cursor) e.first_visible = e.cursor - e.width;
}

void WriteBytes(std::string_view bytes) {
  ConsoleWrite(bytes.data(), bytes.size());
}

// The visible part of the field, selection on its own background, then the
// console cursor where the editing cursor is.
void Draw(Editor& e) {
  MoveCursor(e.x, e.y);
  const uint8_t attribute = TextAttribute();
  int low = 0, high = 0;
  if (HasSelection(e)) {
    low = std::min(e.anchor, e.sel_end);
    high = std::max(e.anchor, e.sel_end);
  }
  int p = e.first_visible;
  const int end = std::min(e.first_visible + e.width, e.max_len + 1);
  while (p < end) {
    const bool selected = p >= low && p < high;
    int q = p;
    while (q < end && (q >= low && q < high) == selected) ++q;
    if (selected)
      SetBackColour(kSelectionBackground);
    else
      SetTextAttribute(attribute);
    WriteBytes(
        std::string_view(e.text).substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p)));
    p = q;
  }
  SetTextAttribute(attribute);
  ClearToLineEnd();
  MoveCursor(e.x + e.cursor - e.first_visible, e.y);
}

// On the first key, a proposed answer is announced by two clicks and, when
// the key types something, replaced rather than edited.
void FirstKeyRule(Editor& e, bool blank_field) {
  if (!e.first_key) return;
  bool proposed = false;
  for (int p = e.cursor; p <= e.max_len; ++p)
    if (e.At(p) != ' ') proposed = true;
  if (proposed) {
    SoundClick();
    SoundClick();
  }
  if (blank_field) e.text.assign(static_cast<size_t>(e.max_len), ' ');
}

// A full field refuses the character instead of pushing its last one out,
// so that nothing typed is lost without a sound.
void InsertChar(Editor& e, char c) {
  if (e.cursor > e.max_len || e.At(e.max_len) != ' ') {
    SoundBeep();
    return;
  }
  e.text.insert(static_cast<size_t>(e.cursor - 1), 1, c);
  e.text.pop_back();
  const int column = e.x + e.cursor - e.first_visible;
  if (column <= ScreenColumns) {
    MoveCursor(column, e.y);
    WriteBytes(std::string_view(&c, 1));
  }
  if (KeyEcho()) SpeakChar(static_cast<uint8_t>(c));
  ++e.cursor;
}

void DeleteChar(Editor& e, bool say_delete) {
  if (e.cursor > e.max_len) {
    SoundBeep();
    return;
  }
  const char removed = e.At(e.cursor);
  e.text.erase(static_cast<size_t>(e.cursor - 1), 1);
  e.text.push_back(' ');
  Draw(e);
  if (say_delete) PlayRecordedMessage("_DEL");
  SpeakChar(static_cast<uint8_t>(removed));
}

void SpeakWord(Editor& e) {
  int p = e.cursor;
  while (p <= e.max_len && e.At(p) == ' ') ++p;
  if (p > e.max_len) {
    SoundBeep();
    return;
  }
  const char c = e.At(p);
  int q = p + 1;
  if (IsAsciiDigit(c) || c == '-') {
    while (q <= e.max_len && IsAsciiDigit(e.At(q))) ++q;
    SpeakText(
        std::string_view(e.text).substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p)));
  } else if (IsAsciiLetterOrHigh(c)) {
    while (q <= e.max_len && IsAsciiLetterOrHigh(e.At(q))) ++q;
    const std::string_view run =
        std::string_view(e.text).substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p));
    const bool consonants_only = std::all_of(run.begin(), run.end(), [](char r) {
      return kSpelledConsonants.find(static_cast<char>(platform::AsciiUpper(r))) !=
             std::string_view::npos;
    });
    if (consonants_only)
      SpellText(run);
    else
      SpeakText(run);
  } else {
    SpellText(std::string_view(&c, 1));
  }
  e.cursor = q;
}

void WordRight(Editor& e) {
  int p = e.cursor;
  if (p <= e.max_len && e.At(p) != ' ') {
    if (IsAsciiDigit(e.At(p))) {
      while (p <= e.max_len && IsAsciiDigit(e.At(p))) ++p;
    } else {
      ++p;
      while (p <= e.max_len && IsAsciiLetterOrHigh(e.At(p))) ++p;
    }
  }
  while (p <= e.max_len && e.At(p) == ' ') ++p;
  if (p > e.max_len) {
    e.cursor = 1 + LastNonBlank(e);
    SoundBeep();
  } else {
    e.cursor = p;
    SoundClick();
  }
}

void WordLeft(Editor& e) {
  int p = e.cursor - 1;
  while (p >= 1 && e.At(p) == ' ') --p;
  if (p < 1) {
    e.cursor = 1;
    SoundBeep();
    return;
  }
  if (IsAsciiDigit(e.At(p))) {
    while (p > 1 && IsAsciiDigit(e.At(p - 1))) --p;
  } else if (IsAsciiLetterOrHigh(e.At(p))) {
    while (p > 1 && IsAsciiLetterOrHigh(e.At(p - 1))) --p;
  }
  e.cursor = p;
  SoundClick();
}

// The word under or before the cursor and the blanks after it. The deletion
// starts where the word starts, even when the cursor stood among blanks.
void DeleteWord(Editor& e) {
  if (e.cursor > 1 && e.At(e.cursor - 1) != ' ') WordLeft(e);
  const int a = e.cursor;
  WordRight(e);
  const int b = e.cursor;
  e.cursor = a;
  for (int i = 0; i < b - a; ++i) DeleteChar(e, i == 0);
}

void Copy(const Editor& e) {
  if (HasSelection(e)) {
    const int low = std::min(e.anchor, e.sel_end);
    const int high = std::max(e.anchor, e.sel_end);
    CopyToClipboard(e.text.substr(static_cast<size_t>(low - 1), static_cast<size_t>(high - low)));
  } else {
    CopyToClipboard(Trimmed(e) + "\r\n");
  }
}

void Paste(Editor& e) {
  std::string buffer(static_cast<size_t>(e.max_len) + 1, '\0');
  PasteFromClipboard(buffer.data(), buffer.size());
  std::string pasted(buffer.c_str());
  pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
  FirstKeyRule(e, true);
  if (!HasSelection(e)) e.anchor = e.sel_end = e.cursor;
  const int low = std::min(e.anchor, e.sel_end);
  const int high = std::max(e.anchor, e.sel_end);
  std::string rebuilt = e.text.substr(0, static_cast<size_t>(low - 1)) + pasted +
                        e.text.substr(static_cast<size_t>(high - 1));
  rebuilt.resize(static_cast<size_t>(e.max_len), ' ');
  e.text = std::move(rebuilt);
  e.cursor = low;
  e.anchor = low;
  e.sel_end = std::min(low + static_cast<int>(pasted.size()), e.max_len + 1);
  // What came in is heard, as typed characters are; nothing to paste is
  // the warning tone.
  if (pasted.empty())
    SoundBeep();
  else
    SpeakText(pasted);
}

void OpenWordAtCursor(const Editor& e) {
  int start = std::min(e.cursor, e.max_len + 1);
  while (start > 1 && e.At(start - 1) != ' ') --start;
  int end = start;
  while (end <= e.max_len && e.At(end) != ' ') ++end;
  std::string_view word = std::string_view(e.text).substr(static_cast<size_t>(start - 1),
                                                          static_cast<size_t>(end - start));
  while (!word.empty() && kOpenTrim.find(word.front()) != std::string_view::npos)
    word.remove_prefix(1);
  while (!word.empty() && kOpenTrim.find(word.back()) != std::string_view::npos)
    word.remove_suffix(1);
  if (word.empty())
    SoundBeep();
  else
    OpenTarget(word);
}

void ChangeSpeed() {
  PlayRecordedMessage("_VELOC");
  uint8_t key = ReadKeyAndSpeak();
  while (KeyAvailable()) key = ReadKeyAndSpeak();
  if (key == kKeyEsc || key == kKeyEnter) return;
  // A copy: SpeechStart stores its argument into the very setting a
  // reference would name.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::string directory = MessagesDirectory();
  SpeechStop();
  SpeechStart(key - '0', directory);
}

// A routing key of the Braille display on a cell of the field puts the
// cursor there, and the character there is said as when moving onto it.
void RouteCursor(Editor& e) {
  int column, line;
  DisplayRoutedCell(column, line);
  const TextWindowBounds window = TextWindow();
  column -= window.left;
  line -= window.top;
  const int p = e.first_visible + column - e.x;
  if (line != e.y || column < e.x || column > e.x + e.width || p > e.max_len + 1) {
    SoundBeep();
    return;
  }
  e.cursor = p;
  if (p <= e.max_len) SpeakChar(static_cast<uint8_t>(e.At(p)));
}

void SayTextWhenQuiet(const Editor& e) {
  while (SpeechBusy()) WaitMessage();
  SpeakText(Trimmed(e));
}

constexpr int kGoOn = -1;

// A one-byte key: kGoOn, or the result that ends the input.
int OneByteKey(Editor& e, uint8_t key) {
  switch (key) {
    case kKeyCopy:
      Copy(e);
      break;
    case kKeyBlankToEnd:
      for (int p = e.cursor; p <= e.max_len; ++p) e.Set(p, ' ');
      PlayRecordedMessage("_APFCPO");
      break;
    case kKeyBackspace:
      if (e.cursor == 1) {
        SoundBeep();
      } else {
        --e.cursor;
        DeleteChar(e, true);
      }
      break;
    case kKeyTab:
    case kKeyCtrlEnter:
    case kKeyEnter:
    case kKeyEsc:
      return key;
    case kKeySayPosition:
      SpeakText(std::to_string(e.cursor));
      break;
    case kKeyDeleteBefore:
      e.text.erase(0, static_cast<size_t>(std::min(e.cursor, e.max_len + 1) - 1));
      PadField(e);
      e.cursor = 1;
      PlayRecordedMessage("_APICPO");
      break;
    case kKeyRestore:
      e.text = e.initial;
      e.cursor = 1;
      SoundBeep();
      SoundBeep();
      SoundBeep();
      break;
    case kKeyPaste:
      Paste(e);
      break;
    case kKeyBlankAll:
      e.text.assign(static_cast<size_t>(e.max_len), ' ');
      PlayRecordedMessage("_CPOAPA");
      e.cursor = 1;
      break;
    case kKeyTones:
      PlayDtmfTones(e.text);
      break;
    case kKeyDeleteWord:
      DeleteWord(e);
      break;
    case kKeySayText:
      SayTextWhenQuiet(e);
      break;
    case kKeyNothing:
      break;
    case kKeyReview:
      ScreenReview();
      break;
    default:
      if (key >= 32) {
        FirstKeyRule(e, true);
        InsertChar(e, static_cast<char>(key));
      } else {
        FirstKeyRule(e, false);
      }
      break;
  }
  return kGoOn;
}

// The second byte of a two-byte key: kGoOn, or the result that ends the
// input.
int TwoByteKey(Editor& e, uint8_t code) {
  switch (code) {
    case kCodeF1:
      if (AltHeld()) return kCodeAltF1Result;
      SpeakWord(e);
      break;
    case kCodeF4:
      SetKeyEcho(!KeyEcho());
      PlayRecordedMessage(KeyEcho() ? "_FALACI" : "_FALDLG");
      break;
    case kCodeF8:
      SpeakCurrentTime();
      break;
    case kCodeF12:
      OpenWordAtCursor(e);
      break;
    case kCodeHome:
      e.cursor = 1;
      break;
    case kCodeLeft:
      if (e.cursor == 1) {
        SoundBeep();
      } else {
        --e.cursor;
        SpeakChar(static_cast<uint8_t>(e.At(e.cursor)));
      }
      break;
    case kCodeRight:
      if (e.cursor > e.max_len) {
        SoundBeep();
      } else {
        const char c = e.At(e.cursor);
        if (IsAsciiLetter(c) && AltHeld())
          PlayRecordedMessage("_FON" + std::to_string(static_cast<unsigned char>(c)));
        else
          SpeakChar(static_cast<uint8_t>(c));
        ++e.cursor;
      }
      break;
    case kCodeEnd:
      e.cursor = 1 + LastNonBlank(e);
      break;
    case kCodeDelete:
      if (HasSelection(e)) {
        const int low = std::min(e.anchor, e.sel_end);
        const int count = std::max(e.anchor, e.sel_end) - low;
        e.cursor = low;
        PlayRecordedMessage("_DEL");
        for (int i = 0; i < count; ++i) DeleteChar(e, false);
        // Both bounds move, so that the selection stays empty when Shift,
        // which alone keeps a selection through Delete, sets its end.
        e.anchor = e.sel_end = e.cursor;
      } else {
        DeleteChar(e, true);
      }
      break;
    case kCodeCtrlF1:
      SpeakText(Trimmed(e));
      break;
    case kCodeCtrlF4:
      ChangeSpeed();
      break;
    case kCodeCtrlF8:
      SpeakCurrentDate();
      break;
    case kCodeCtrlF9:
      if (!AltHeld()) return code;
      ScreenReview();
      break;
    case kCodeCtrlLeft:
      WordLeft(e);
      break;
    case kCodeCtrlRight:
      WordRight(e);
      break;
    case kCodeShiftInsert:
      Paste(e);
      break;
    case kCodeCtrlInsert:
      Copy(e);
      break;
    case kCodeDisplayRoute:
      RouteCursor(e);
      break;
    default:
      if (code >= kCodeAlt1 && code <= kCodeAlt0) break;
      return code;
  }
  return kGoOn;
}

// The field as it stands from its first character, the console cursor at
// its start, and the answer without its trailing blanks.
uint8_t Finish(Editor& e, uint8_t result, std::string& answer) {
  MoveCursor(e.x, e.y);
  WriteBytes(std::string_view(e.text).substr(0, static_cast<size_t>(e.width)));
  MoveCursor(e.x, e.y);
  answer = Trimmed(e);
  return result;
}

}  // namespace

uint8_t ReadLineEdited(std::string& text, int x, int y, int max_len) {
  Editor e;
  e.max_len = std::clamp(max_len, 1, kLongestField);
  e.x = std::clamp(x, 1, ScreenColumns);
  e.y = std::clamp(y, 1, ScreenRows);
  const TextWindowBounds window = TextWindow();
  // A field that starts in the last columns still shows one character.
  e.width = std::clamp(window.right - e.x - window.left, 1, e.max_len);
  e.text = text.substr(0, static_cast<size_t>(e.max_len));
  PadField(e);
  e.initial = e.text;
  // The display's routing keys move this field's cursor while it is read.
  struct RoutingTaken {
    bool was = DisplayTakeRouting(true);
    ~RoutingTaken() { DisplayTakeRouting(was); }
  } routing;

  for (;;) {
    Scroll(e);
    Draw(e);
    uint8_t key = WaitKey();
    SilenceSpeech();
    int result = kGoOn;
    bool two_byte = false;
    uint8_t code = 0;
    if (key == 0) {
      code = WaitKey();
      two_byte = true;
      // Alt+Q, Alt+W and Alt+E lead a key of their own; a two-byte key after
      // them ends the input with the leading code.
      if (code >= kCodeAltQ && code <= kCodeAltE) {
        const uint8_t next = WaitKey();
        if (next == 0) return Finish(e, code, text);
        key = next;
        two_byte = false;
      }
    }
    if (two_byte) {
      const bool shift = ShiftHeld();
      // Delete acts on the selection that Shift made, so it keeps it too.
      if (!shift && code != kCodeShiftInsert && code != kCodeCtrlInsert && code != kCodeDelete)
        DropSelection(e);
      if (shift && !HasSelection(e)) e.anchor = e.cursor;
      result = TwoByteKey(e, code);
      if (shift) e.sel_end = e.cursor;
    } else {
      if (key != kKeyCopy && key != kKeyPaste && key != kKeySayText && key != kKeyNothing)
        DropSelection(e);
      result = OneByteKey(e, key);
    }
    if (result != kGoOn) return Finish(e, static_cast<uint8_t>(result), text);
    e.first_key = false;
  }
}

void ReadNumber(int& value) {
  std::string answer;
  ReadLineEdited(answer, CursorColumn(), CursorRow(), 255);
  // Control characters count as blanks here. Too many digits give the
  // largest number of that sign rather than a wrapped-around one.
  static const std::string kBlanks = [] {
    std::string blanks;
    for (int c = 0; c <= ' '; ++c) blanks += static_cast<char>(c);
    return blanks;
  }();
  const std::string_view trimmed = platform::TrimBlanks(answer, kBlanks);
  if (!trimmed.empty()) value = platform::ParseInteger(trimmed, {.saturate = true}).value;
  StdOutLineEnd();
}
