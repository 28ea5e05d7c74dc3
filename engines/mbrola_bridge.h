// The adapter of engine kind 3: where the MBROLA voice's database and data
// files are, the dispatcher's rate and pitch as the voice's factors, and a
// wake-up message to the console window after each operation.
#pragma once

#include <string>

// The [VOZMBROLA] keys MBROLA_DB, DIR and BASE as read at program start;
// empty values take the defaults. Builds the five data file paths.
void SetMbrolaSettings(const std::string& database, const std::string& directory,
                       const std::string& base);

struct MbrolaPaths {
  std::string database, rules, exceptions, abbreviations, prosody, diphones;
};
const MbrolaPaths& MbrolaSettingsPaths();

bool MbrolaStart(int rate, int pitch, const std::string& output_file);
void MbrolaStop();
void MbrolaSpeak(const std::string& text);
bool MbrolaBusy();
void MbrolaSilence();

// The factors for the dispatcher's rate and pitch.
double MbrolaDurationFactor(int rate);
double MbrolaPitchFactor(int pitch);
