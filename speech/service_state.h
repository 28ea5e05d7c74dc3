// SPDX-License-Identifier: GPL-3.0-or-later
// The speech service's own state, shared by its settings and its speaking
// operations and by nothing outside speech/.
#pragma once

#include <string>

struct SpeechServiceState {
  std::string messages_directory;  // ends with "/" unless empty
  std::string letters_directory;   // ends with "/"
  int speed_level = 3;
  bool engine_active = false;
  int chosen_engine_kind = 4;
  // The outside engine failed mid-run; it is not started again.
  bool engine_given_up = false;
  // That failure has not been said yet: the next SpeakText says it first.
  bool engine_loss_unsaid = false;
  // [SERVFALA] SONSGRAVADOS: the recorded letters and words are played even
  // with an outside voice.
  bool keep_recordings = false;
  // Text was handed to the outside engine and may still be spoken.
  bool engine_speech_pending = true;
  bool silenced = false;
  bool key_echo = true;
  int pause_full_stop = 250;
  int pause_comma = 150;
  int pause_colon = 200;
};

SpeechServiceState& SpeechState();

// Plays a sound file unless a key is waiting (the player would refuse it),
// with one trace line of `kind` and `what`; a missing file is silent but
// traced, so the trace shows every sound asked for. The player waits until
// the sound has been played or cut by a key.
void PlaySoundFile(const std::string& path, const char* kind, const std::string& what);
