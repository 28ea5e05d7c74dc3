// What every engine adapter gives the dispatcher: its operations as one
// table, so that routing a kind to an engine is one line of a table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EngineAdapter {
  const char* name;
  // True when the engine is ready. Voice, rate and pitch as the
  // configuration gives them; `file` empty means the sound device.
  bool (*start)(int voice, int rate, int pitch, const std::string& file);
  void (*stop)();
  void (*speak)(std::string_view text);
  bool (*busy)(bool text_only);
  void (*silence)();
  // True once the engine has failed for good (its service went away, the
  // library reported an error): the caller must speak some other way.
  bool (*lost)();
  // The voices a start's voice number counts, in order (number 1 first);
  // empty when the engine cannot be reached.
  std::vector<std::string> (*voices)();
};

// The espeak-ng library, in-process: the SAPI 4 kinds.
const EngineAdapter& EspeakAdapter();
// speech-dispatcher through libspeechd: the SAPI 5.1 and 5.4 kinds.
const EngineAdapter& SpeechdAdapter();
// The MBROLA voice with the Portuguese front end: kind 3.
const EngineAdapter& MbrolaAdapter();
