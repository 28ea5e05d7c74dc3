// SPDX-License-Identifier: GPL-3.0-or-later
// What every engine adapter gives the dispatcher: its operations as one
// table, so that routing a kind to an engine is one line of a table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engines/voice_names.h"

// What a start asks of an adapter; each adapter kind receives only what it
// understands (the dispatcher blanks the rest).
struct EngineStartRequest {
  std::string voice;  // VOZ as written: see ReadVoiceRequest
  int rate = 0;       // the engine's own scale, 0 its own speed
  int pitch = 0;
  int speed_level = 3;  // the program's speed level 1..5; 3 leaves the rate as it is
  std::string file;     // empty: the sound device
};

struct EngineAdapter {
  const char* name;
  // True when the engine is ready; otherwise `why` says what failed, in
  // the user's words (CP1252), e.g. "não há voz 9691; a lista tem 131 vozes".
  bool (*start)(const EngineStartRequest& request, std::string& why);
  void (*stop)();
  void (*speak)(std::string_view text);
  bool (*busy)(bool text_only);
  void (*silence)();
  // True once the engine has failed for good (its service went away, the
  // library reported an error): the caller must speak some other way.
  bool (*lost)();
  // The voices a start's voice number counts, in order (number 1 first);
  // empty when the engine cannot be reached.
  std::vector<EngineVoice> (*voices)();
};

// The espeak-ng library, in-process: the SAPI 4 kinds.
const EngineAdapter& EspeakAdapter();
// speech-dispatcher through libspeechd: the SAPI 5.1 and 5.4 kinds.
const EngineAdapter& SpeechdAdapter();
// The MBROLA voice with the Portuguese front end: kind 3.
const EngineAdapter& MbrolaAdapter();

// How much faster than the engine's own speed each speed level speaks
// (level 1 first); level 3 is the engine's own. Close to the built-in
// voice's own steps, so that a level sounds alike in every voice.
inline constexpr double kSpeedLevelFactors[5] = {0.7, 0.85, 1.0, 1.25, 1.6};
double SpeedLevelFactor(int level);

// Why a voice number or name found nothing, in the user's words.
std::string NoSuchVoice(std::string_view voz, size_t count);
