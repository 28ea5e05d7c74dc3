// The print settings dialogue and its persistence in section FOLIANTE of
// AUDIRA.INI. The physical settings (fonts, spacing, page lines and
// columns, paragraph joining, hyphenation, justification) are stored; the
// job settings (copies, page range, first page number) live for one run.
#include "app/print_settings.h"

#include <string>
#include <string_view>

#include "app/default_printer.h"
#include "app/messages.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window.h"
#include "input/line_editor.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "speech/settings.h"
#include "speech/speak.h"

PrintSettingsRecord PrintSettings;

namespace {

constexpr char kProfile[] = "AUDIRA.INI";
constexpr char kSection[] = "FOLIANTE";
constexpr char kYes[] = "SIM";
constexpr char kNo[] = "NAO";

const PrintSettingsRecord kDefaults{};

struct IntegerKey {
  const char* key;
  int PrintSettingsRecord::*field;
};
constexpr IntegerKey kIntegerKeys[] = {
    {"TamFonte", &PrintSettingsRecord::FontSize},
    {"TamFonteRodape", &PrintSettingsRecord::FootnoteFontSize},
    {"PrimeiraLinha", &PrintSettingsRecord::FirstLine},
    {"UltimaLinha", &PrintSettingsRecord::LastLine},
    {"PrimeiraColuna", &PrintSettingsRecord::FirstColumn},
    {"UltimaColuna", &PrintSettingsRecord::LastColumn},
    {"Espacejamento", &PrintSettingsRecord::Spacing},
};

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

// One key read, shown and spoken. A function or cursor key is taken whole
// (both of its bytes), so that it answers one question and not two.
uint8_t ReadAnswerKey() {
  const uint8_t key = ReadKeyAndSpeak();
  if (key == 0) {
    WaitKey();
    StdOutLineEnd();
    return 0;
  }
  if (key >= 32) StdOutWrite(std::string(1, static_cast<char>(key)));
  StdOutLineEnd();
  return platform::AsciiUpper(key);
}

void AskNumber(const char* message, int& field) {
  Announce(message, 0);
  ReadNumber(field);
}

void AskNumber(const char* message, int suggestion, int& field) {
  Announce(message, 0);
  Suggest(suggestion);
  ReadNumber(field);
}

// Enter keeps the value; any other key but "N" means yes.
void AskYesNo(const char* message, bool& field) {
  Announce(message, 0);
  const uint8_t key = ReadAnswerKey();
  if (key != kKeyEnter) field = key != 'N';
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
    saved &= WriteSetting(k.key, PrintSettings.*k.field ? kYes : kNo);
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
      PrintSettings.*k.field = WholeInteger(value, n) ? n : kDefaults.*k.field;
    }
  }
  for (const YesNoKey& k : kYesNoKeys) {
    const std::string value = ReadSuiteSetting(kSection, k.key);
    bool& field = PrintSettings.*k.field;
    field = kDefaults.*k.field;
    if (value.empty())
      WriteSetting(k.key, field ? kYes : kNo);
    else if (value[0] == 'N')
      field = false;
    else if (value[0] == 'S')
      field = true;
  }
}

void AskPhysicalSettings() {
  PrintSettingsRecord& s = PrintSettings;
  AskNumber("IMTAMFON", 12, s.FontSize);
  s.FontSize = UsableFontSize(s.FontSize, kDefaults.FontSize);
  AskNumber("IMFONROD", 10, s.FootnoteFontSize);
  s.FootnoteFontSize = UsableFontSize(s.FootnoteFontSize, kDefaults.FootnoteFontSize);
  AskNumber("IMESPAC", 2, s.Spacing);
  if (s.Spacing < 1 || s.Spacing > 3) s.Spacing = 1;
  AskNumber("IMPRILIN", s.Spacing == 1 ? 3 : 2, s.FirstLine);
  AskNumber("IMULTLIN", SuggestedLastLine(s.FontSize, s.Spacing), s.LastLine);
  AskNumber("IMPRICOL", SuggestedFirstColumn(s.FontSize), s.FirstColumn);
  AskNumber("IMULTCOL", SuggestedLastColumn(s.FontSize), s.LastColumn);
  AskYesNo("IMAUTFOR", s.AutoFormat);
  AskYesNo("IMSEPSIL", s.Hyphenate);
  AskYesNo("IMALIDIR", s.Justify);
  Announce("IMGUARDA", 0);
  // The user asked for the values to be kept: a file that cannot be
  // written is said, rather than leaving the user to find the old values
  // on the next run.
  if (ReadAnswerKey() == 'S' && !SavePhysicalSettings()) Announce("IMERRCRI", 1);
}

bool AskPrintSettings() {
  LoadPrintSettings();
  SetBackColour(4);
  Announce("IMHABITU", 0);
  SetBackColour(0);
  ClearToLineEnd();
  const uint8_t first = ReadAnswerKey();
  if (first == kKeyEsc) return false;
  if (first != 'N') return true;

  AskNumber("IMNCOP", PrintSettings.Copies);
  AskNumber("IMPAGINI", 1, PrintSettings.FirstPage);
  AskNumber("IMPAGFIN", 9999, PrintSettings.LastPage);
  AskNumber("IMNUMINI", 1, PrintSettings.FirstPageNumber);

  StdOutLineEnd();
  Announce("IMTRIMPA", 0);
  if (ReadAnswerKey() == 'S' && !ChooseDefaultPrinter()) return false;

  StdOutLineEnd();
  Announce("IMMUDPAD", 0);
  if (ReadAnswerKey() == 'S') AskPhysicalSettings();

  StdOutLineEnd();
  Announce("IMPOSIMP", 0);
  return ReadAnswerKey() != 'N';
}
