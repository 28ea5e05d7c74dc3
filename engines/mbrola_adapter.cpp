// The MBROLA voice bridge as the dispatcher sees it: the bridge takes no
// voice number and has no list of voices; its failures are its own.
#include "engines/adapter.h"
#include "engines/mbrola_bridge.h"

namespace {

bool Start(int, int rate, int pitch, const std::string& file) {
  return MbrolaStart(rate, pitch, file);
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
std::vector<std::string> Voices() {
  return {};
}

constexpr EngineAdapter kAdapter = {"mbrola", Start,         MbrolaStop, Speak,
                                    Busy,     MbrolaSilence, Lost,       Voices};

}  // namespace

const EngineAdapter& MbrolaAdapter() {
  return kAdapter;
}
