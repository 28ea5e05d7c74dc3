// SPDX-License-Identifier: GPL-3.0-or-later
// The print settings dialogue and its persistence in section FOLIANTE of
// AUDIRA.INI. The physical settings (fonts, spacing, page lines and
// columns, paragraph joining, hyphenation, justification) are stored; the
// job settings (copies, page range, first page number) live for one run.
#include "app/print_settings.h"

#include <string>
#include <string_view>

#include "app/braille_settings.h"
#include "app/default_printer.h"
#include "app/messages.h"
#include "app/page_device.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "input/line_editor.h"
#include "input/screen_review.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "speech/settings.h"
#include "speech/speak.h"

PrintSettingsRecord PrintSettings;

namespace {

constexpr char kProfile[] = "AUDIRA.INI";
constexpr char kSection[] = "FOLIANTE";
constexpr char kStoredYes[] = "SIM";
constexpr char kStoredNo[] = "NAO";

const PrintSettingsRecord kDefaults{};

struct IntegerKey {
  const char* key;
  int PrintSettingsRecord::*field;
  ValueRange range;
};
constexpr IntegerKey kIntegerKeys[] = {
    {"TamFonte", &PrintSettingsRecord::FontSize, kFontSizeRange},
    {"TamFonteRodape", &PrintSettingsRecord::FootnoteFontSize, kFontSizeRange},
    {"PrimeiraLinha", &PrintSettingsRecord::FirstLine, kPageLineRange},
    {"UltimaLinha", &PrintSettingsRecord::LastLine, kPageLineRange},
    {"PrimeiraColuna", &PrintSettingsRecord::FirstColumn, kColumnRange},
    {"UltimaColuna", &PrintSettingsRecord::LastColumn, kColumnRange},
    {"Espacejamento", &PrintSettingsRecord::Spacing, kSpacingRange},
};

// Said when a number is held in its range; UTF-8 here.
constexpr std::string_view kSayOutOfRange = "fora dos limites, de ";
constexpr std::string_view kSayUsing = "; uso ";

struct YesNoKey {
  const char* key;
  bool PrintSettingsRecord::*field;
};
constexpr YesNoKey kYesNoKeys[] = {
    {"AutoFormata", &PrintSettingsRecord::AutoFormat},
    {"Alinhamento", &PrintSettingsRecord::Justify},
    {"SeparaSilabas", &PrintSettingsRecord::Hyphenate},
};

bool WriteSetting(const char* key, const std::string& value) {
  return platform::WriteProfileString(kProfile, kSection, key, value);
}

// A stored value counts only when the whole of it is a decimal number.
bool WholeInteger(std::string_view text, int& value) {
  const platform::ParsedInteger n = platform::ParseInteger(text);
  if (n.whole) value = n.value;
  return n.whole;
}

// What a key says at a yes/no question.
enum class YesNo { kYes, kNo, kEnter, kEscape };

// A yes/no question, asked until one of its keys comes: S or s, N or n,
// Enter or Esc. A stray key must never decide anything (the review key
// pressed at the first question would print at once): any other key, or a
// function or cursor key taken whole, gives the warning tone and the
// question again. The review key reviews the screen and asks again. The
// answer is shown and its key heard. The question stands written already.
YesNo ReadYesNo(const char* message) {
  for (;;) {
    uint8_t key = WaitKey();
    SilenceSpeech();
    const uint8_t code = key == 0 ? WaitKey() : 0;
    if (IsReviewKey(key, code)) {
      ScreenReview();
      RepeatMessage(message);
      continue;
    }
    key = platform::AsciiUpper(key);
    if (key == 'S' || key == 'N' || key == kKeyEnter || key == kKeyEsc) {
      SpeakChar(key);
      if (key >= 32) StdOutWrite(std::string(1, static_cast<char>(key)));
      StdOutLineEnd();
      if (key == 'S') return YesNo::kYes;
      if (key == 'N') return YesNo::kNo;
      return key == kKeyEnter ? YesNo::kEnter : YesNo::kEscape;
    }
    SoundBeep();
    RepeatMessage(message);
  }
}

YesNo AskYesNoKey(const char* message) {
  Announce(message, 0);
  return ReadYesNo(message);
}

void AskNumber(const char* message, ValueRange range, int& field) {
  Announce(message, 0);
  ReadNumber(field);
  field = HeldInRange(field, range, {});
}

void AskNumber(const char* message, int suggestion, ValueRange range, int& field) {
  Announce(message, 0);
  Suggest(suggestion);
  ReadNumber(field);
  field = HeldInRange(field, range, {});
}

// Enter and Esc keep the value.
void AskYesNo(const char* message, bool& field) {
  const YesNo answer = AskYesNoKey(message);
  if (answer == YesNo::kYes || answer == YesNo::kNo) field = answer == YesNo::kYes;
}

// A font size of 0 or less cannot be printed and would make the page
// suggestions meaningless (a division by zero): such a size goes back to
// its default, as a spacing outside 1..3 becomes single spacing.
int UsableFontSize(int size, int fallback) {
  return size > 0 ? size : fallback;
}

bool SavePhysicalSettings() {
  bool saved = true;
  for (const IntegerKey& k : kIntegerKeys)
    saved &= WriteSetting(k.key, std::to_string(PrintSettings.*k.field));
  for (const YesNoKey& k : kYesNoKeys)
    saved &= WriteSetting(k.key, PrintSettings.*k.field ? kStoredYes : kStoredNo);
  return saved;
}

}  // namespace

// The suggestions work as if in real numbers truncated toward zero; they
// are computed as one integer division so that no rounding of a fraction
// such as 12 / 9 can take a whole result one below itself.
int SuggestedLastLine(int font_size, int spacing) {
  const int size = UsableFontSize(font_size, kDefaults.FontSize);
  // 12 / size * 54 / ((spacing + 1) / 2)
  const long long divisor = static_cast<long long>(size) * (spacing + 1);
  if (divisor <= 0) return 54;
  return static_cast<int>(12LL * 54 * 2 / divisor);
}

int SuggestedFirstColumn(int font_size) {
  return 12 * 9 / UsableFontSize(font_size, kDefaults.FontSize);
}

int SuggestedLastColumn(int font_size) {
  return 12 * 78 / UsableFontSize(font_size, kDefaults.FontSize);
}

int HeldInRange(int value, ValueRange range, std::string_view what) {
  if (value >= range.lowest && value <= range.highest) return value;
  const int held = value < range.lowest ? range.lowest : range.highest;
  std::string said(what);
  if (!said.empty()) said += ": ";
  said += std::to_string(value) + " " + platform::Utf8ToCp1252(kSayOutOfRange) +
          std::to_string(range.lowest) + " a " + std::to_string(range.highest) +
          platform::Utf8ToCp1252(kSayUsing) + std::to_string(held);
  WriteLineAndSpeak(said);
  return held;
}

void Suggest(int n) {
  Announce("IMSUGIRO", 0);
  WriteAndSpeakNumber(n);
  StdOutWrite("): ");
}

void LoadPrintSettings() {
  PrintSettings.Copies = 1;
  PrintSettings.FirstPage = 1;
  PrintSettings.LastPage = 9999;
  PrintSettings.FirstPageNumber = 1;
  for (const IntegerKey& k : kIntegerKeys) {
    const std::string value = ReadSuiteSetting(kSection, k.key);
    int n = 0;
    if (value.empty()) {
      PrintSettings.*k.field = kDefaults.*k.field;
      WriteSetting(k.key, std::to_string(kDefaults.*k.field));
    } else {
      PrintSettings.*k.field =
          WholeInteger(value, n) ? HeldInRange(n, k.range, k.key) : kDefaults.*k.field;
    }
  }
  for (const YesNoKey& k : kYesNoKeys) {
    const std::string value = ReadSuiteSetting(kSection, k.key);
    bool& field = PrintSettings.*k.field;
    field = kDefaults.*k.field;
    if (value.empty())
      WriteSetting(k.key, field ? kStoredYes : kStoredNo);
    else if (value[0] == 'N')
      field = false;
    else if (value[0] == 'S')
      field = true;
  }
}

namespace {

// For an embosser or a BRF file the page is counted in cells and Braille
// lines; fonts, columns and justification have no meaning there.
void AskBrailleSettings() {
  PrintSettingsRecord& s = PrintSettings;
  const BrailleSettingsRecord defaults;
  AskNumber("IMCELBRL", defaults.Cells, kBrailleCellsRange, BrailleSettings.Cells);
  AskNumber("IMLINBRL", defaults.Lines, kBrailleLinesRange, BrailleSettings.Lines);
  AskYesNo("IMAUTFOR", s.AutoFormat);
  AskYesNo("IMSEPSIL", s.Hyphenate);
  if (AskYesNoKey("IMGUARDA") == YesNo::kYes && !(SavePhysicalSettings() && SaveBrailleSettings()))
    Announce("IMERRCRI", 1);
}

}  // namespace

void AskPhysicalSettings() {
  PrintSettingsRecord& s = PrintSettings;
  if (IsBrailleDestination(ChosenDestination())) {
    AskBrailleSettings();
    return;
  }
  // A size of 0 or less goes back to the default, as a spacing outside 1..3
  // becomes single spacing; any other size is held in its range.
  Announce("IMTAMFON", 0);
  Suggest(12);
  ReadNumber(s.FontSize);
  s.FontSize = HeldInRange(UsableFontSize(s.FontSize, kDefaults.FontSize), kFontSizeRange, {});
  Announce("IMFONROD", 0);
  Suggest(10);
  ReadNumber(s.FootnoteFontSize);
  s.FootnoteFontSize = HeldInRange(UsableFontSize(s.FootnoteFontSize, kDefaults.FootnoteFontSize),
                                   kFontSizeRange, {});
  Announce("IMESPAC", 0);
  Suggest(2);
  ReadNumber(s.Spacing);
  if (s.Spacing < 1 || s.Spacing > 3) s.Spacing = 1;
  AskNumber("IMPRILIN", s.Spacing == 1 ? 3 : 2, kPageLineRange, s.FirstLine);
  AskNumber("IMULTLIN", SuggestedLastLine(s.FontSize, s.Spacing), kPageLineRange, s.LastLine);
  AskNumber("IMPRICOL", SuggestedFirstColumn(s.FontSize), kColumnRange, s.FirstColumn);
  AskNumber("IMULTCOL", SuggestedLastColumn(s.FontSize), kColumnRange, s.LastColumn);
  AskYesNo("IMAUTFOR", s.AutoFormat);
  AskYesNo("IMSEPSIL", s.Hyphenate);
  AskYesNo("IMALIDIR", s.Justify);
  // The user asked for the values to be kept: a file that cannot be
  // written is said, rather than leaving the user to find the old values
  // on the next run.
  if (AskYesNoKey("IMGUARDA") == YesNo::kYes && !SavePhysicalSettings()) Announce("IMERRCRI", 1);
}

// Enter takes each question's usual answer: yes to the usual settings and
// to printing, no to the offers of a change. Esc at the first and the last
// question gives up; at the offers it declines them.
bool AskPrintSettings() {
  LoadPrintSettings();
  LoadBrailleSettings();
  SetBackColour(4);
  Announce("IMHABITU", 0);
  SetBackColour(0);
  ClearToLineEnd();
  const YesNo first = ReadYesNo("IMHABITU");
  if (first == YesNo::kEscape) return false;
  if (first != YesNo::kNo) return true;

  AskNumber("IMNCOP", kCopiesRange, PrintSettings.Copies);
  AskNumber("IMPAGINI", 1, kPageRange, PrintSettings.FirstPage);
  AskNumber("IMPAGFIN", 9999, kPageRange, PrintSettings.LastPage);
  AskNumber("IMNUMINI", 1, kPageNumberRange, PrintSettings.FirstPageNumber);

  StdOutLineEnd();
  if (AskYesNoKey("IMTRIMPA") == YesNo::kYes && !ChooseDefaultPrinter()) return false;

  StdOutLineEnd();
  if (AskYesNoKey("IMMUDPAD") == YesNo::kYes) AskPhysicalSettings();

  StdOutLineEnd();
  const YesNo print = AskYesNoKey("IMPOSIMP");
  return print == YesNo::kYes || print == YesNo::kEnter;
}
