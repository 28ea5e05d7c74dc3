// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille settings: a value that is not a whole number keeps the
// default, one out of its range is held in it (and said), as for the print
// settings.
#include "app/braille_settings.h"

#include "platform/profile.h"
#include "platform/text.h"
#include "speech/settings.h"

BrailleSettingsRecord BrailleSettings;

namespace {

constexpr char kProfile[] = "AUDIRA.INI";
constexpr char kSection[] = "IMPRBRAILLE";

const BrailleSettingsRecord kDefaults{};

void LoadNumber(const char* key, int BrailleSettingsRecord::*field, ValueRange range) {
  const std::string value = ReadSuiteSetting(kSection, key);
  BrailleSettings.*field = kDefaults.*field;
  const platform::ParsedInteger n = platform::ParseInteger(value);
  if (!value.empty() && n.whole) BrailleSettings.*field = HeldInRange(n.value, range, key);
}

}  // namespace

void LoadBrailleSettings() {
  LoadNumber("CELULAS", &BrailleSettingsRecord::Cells, kBrailleCellsRange);
  LoadNumber("LINHAS", &BrailleSettingsRecord::Lines, kBrailleLinesRange);
  const std::string table(platform::TrimBlanks(ReadSuiteSetting(kSection, "TABELA")));
  BrailleSettings.Table = table.empty() ? kDefaults.Table : table;
  // An empty dictionary is a choice (no division); only a missing key
  // takes the default.
  constexpr char kMissing[] = "\x01";
  const std::string dictionary =
      platform::GetProfileString(kProfile, kSection, "HIFENACAO", kMissing);
  BrailleSettings.Pef = platform::Cp1252UpperText(
                            platform::TrimBlanks(ReadSuiteSetting(kSection, "FORMATO"))) == "PEF";
  BrailleSettings.Hyphenation = dictionary == kMissing
                                    ? kDefaults.Hyphenation
                                    : std::string(platform::TrimBlanks(dictionary));
}

bool SaveBrailleSettings() {
  const bool cells = platform::WriteProfileString(kProfile, kSection, "CELULAS",
                                                  std::to_string(BrailleSettings.Cells));
  const bool lines = platform::WriteProfileString(kProfile, kSection, "LINHAS",
                                                  std::to_string(BrailleSettings.Lines));
  return cells && lines;
}
