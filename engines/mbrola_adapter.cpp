// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice bridge as the dispatcher sees it: the bridge takes no
// voice number and has no list of voices; its failures are its own.
#include "engines/adapter.h"
#include "engines/mbrola_bridge.h"

namespace {

bool Start(const EngineStartRequest& request, std::string& why) {
  if (MbrolaStart(request.rate, request.pitch, request.file, request.speed_level)) return true;
  why = MbrolaStartFailure();
  return false;
}
void Speak(std::string_view text) {
  MbrolaSpeak(std::string(text));
}
bool Busy(bool) {
  return MbrolaBusy();
}
bool Lost() {
  return false;
}
std::vector<EngineVoice> Voices() {
  return {};
}

constexpr EngineAdapter kAdapter = {"mbrola", Start,         MbrolaStop, Speak,
                                    Busy,     MbrolaSilence, Lost,       Voices};

}  // namespace

const EngineAdapter& MbrolaAdapter() {
  return kAdapter;
}
