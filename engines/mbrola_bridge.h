// SPDX-License-Identifier: GPL-3.0-or-later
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

// `level` is the program's speed level 1..5 (3 leaves the rate as it is).
bool MbrolaStart(int rate, int pitch, const std::string& output_file, int level = 3);
// Why the last MbrolaStart failed, for the user (CP1252).
const std::string& MbrolaStartFailure();
void MbrolaStop();
void MbrolaSpeak(const std::string& text);
bool MbrolaBusy();
void MbrolaSilence();

// The factors for the dispatcher's rate and pitch. The rate's duration
// factor 0.8 - rate / 15 is held within 0.4..1.6 (twice and half the speed
// of rate 0), and the speed level divides it, the whole held within
// 0.32..2.0, so that no setting makes the voice a blur or a drawl.
double MbrolaDurationFactor(int rate, int level = 3);
double MbrolaPitchFactor(int pitch);
// The voice's sound is raised by this ratio (+4 dB) to speak as loud as the
// built-in voice.
inline constexpr double kMbrolaVolumeRatio = 1.585;
