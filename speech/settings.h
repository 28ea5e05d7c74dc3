// SPDX-License-Identifier: GPL-3.0-or-later
// Speech settings: AUDIRA.INI look-up with the "@" expansion, the per-speed
// settings, and the start and stop of the speech service.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diphone/synth.h"

// One key of AUDIRA.INI (section "AUDIRA" when `section` is empty), with the
// program-directory marker expanded. The file is the one in the system
// directory when it exists there, else the one in the start directory.
std::string ReadSuiteSetting(const std::string& section, const std::string& key);

// The signed integer conversion of configuration values: leading blanks, an
// optional sign, decimal digits or hexadecimal ones after "$" or "0x". False
// when the whole text is not a number; `value` is then the number formed by
// the characters before the first bad one (0 for an empty text).
bool ConvertInteger(std::string_view text, int& value);

// The nine SINTETIZADOR keys of one speed level, converted.
struct SpeechSpeedSettings {
  SynthSpeedSettings synth;
  bool period_cut = false;
  bool rate_boost = false;
  int pause_full_stop = 250;
  int pause_comma = 150;
  int pause_colon = 200;
  // What was read outside its range and held at an end, as it is said.
  std::vector<std::string> held;
};
SpeechSpeedSettings ReadSpeedSettings(int level);

// Reads the settings of one speed level and hands them to the synthesiser
// and the player.
void LoadSpeedSettings(int level);

// Which voice the next start picks: the one AUDIRA.INI chooses, the built-in
// voice whatever the file says, or the outside engine of one kind (the
// TIPOSAPI numbers; VOZ, VELOCIDADE and TOM still come from SERVFALA).
struct VoiceChoice {
  enum Mode { kConfigured, kBuiltIn, kEngine };
  Mode mode = kConfigured;
  int kind = 4;
};
void SetVoiceChoice(const VoiceChoice& choice);

// Speed 0 or less takes VELOCIDADE of TRADUTOR. Ends the program when the
// built-in synthesiser cannot start. Works again after SpeechStop.
void SpeechStart(int speed, const std::string& messages_directory);
// SpeechStart that reports nothing and ends nothing: the built-in
// synthesiser's start code (0 ready; 1 and 2 as SynthStart), for tools that
// tell the failure their own way. After a failure only SpeechStop is usable.
int StartSpeech(int speed, const std::string& messages_directory);
// Why the outside voice the last start chose did not start, in the user's
// words (CP1252): "A voz espeak-ng não começou: não há voz 9691; a lista tem
// 131 vozes"; empty when it started or none was chosen. SpeechStart says it
// in the built-in voice and writes it to standard error at the end.
const std::string& SpeechEngineFailure();
// The base name of the diphone database the last start asked for.
const std::string& SpeechDatabaseName();
void SpeechStop();

const std::string& MessagesDirectory();
const std::string& LettersDirectory();
int SpeedLevel();
int PauseFullStop();
int PauseComma();
int PauseColon();
// An outside engine speaks the texts.
bool EngineActive();

// The line editor speaks each typed character while this is on.
bool KeyEcho();
void SetKeyEcho(bool on);
