// SPDX-License-Identifier: GPL-3.0-or-later
// The engine dispatcher: routes each call to the adapter of the kind chosen
// at start-up, waits after a start until the engine is idle, and pumps the
// console's messages before every busy test so that the engines' and the
// sound device's notices are handled before the answer.
#include "engines/dispatcher.h"

#include <string>

#include "console/window.h"
#include "engines/adapter.h"
#include "engines/espeak_adapter.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace {

// Holds the kind of the latest EngineStart, even one that failed; it selects an adapter for the
// running engine only while g_started is true.
int g_kind = 4;
bool g_started = false;
// Copied into the request at each start, so a new level reaches the engine only with the next
// EngineStart.
int g_speed_level = 3;
std::string g_failure;

struct Route {
  EngineAdapterKind kind;
  const char* name;
  const EngineAdapter* (*adapter)();
};

const EngineAdapter* Espeak() {
  return &EspeakAdapter();
}
const EngineAdapter* Speechd() {
  return &SpeechdAdapter();
}
const EngineAdapter* Mbrola() {
  return &MbrolaAdapter();
}

// Which engine speaks for each adapter kind.
constexpr Route kRoutes[] = {
    {EngineAdapterKind::kSapi4, "sapi4", Espeak},
    {EngineAdapterKind::kSapi51, "sapi5.1", Speechd},
    {EngineAdapterKind::kSapi54, "sapi5.4", Speechd},
    {EngineAdapterKind::kMbrola, "mbrola", Mbrola},
};

// A kind without a row falls back to the first one, so the order of kRoutes matters.
const Route& RouteFor(EngineAdapterKind kind) {
  for (const Route& route : kRoutes) {
    if (route.kind == kind) return route;
  }
  return kRoutes[0];
}

// Null until a start succeeds and again after EngineStop; speak, silence, busy and lost rely on
// this to do nothing or answer false.
const EngineAdapter* Current() {
  return g_started ? RouteFor(AdapterForKind(g_kind)).adapter() : nullptr;
}

}  // namespace

// Any number but 3, 5 and 54 goes to the SAPI 4 adapter: 4, 0 and 7 alike.
EngineAdapterKind AdapterForKind(int kind) {
  switch (kind) {
    case 3:
      return EngineAdapterKind::kMbrola;
    case 5:
      return EngineAdapterKind::kSapi51;
    case 54:
      return EngineAdapterKind::kSapi54;
    default:
      return EngineAdapterKind::kSapi4;
  }
}

bool EngineStart(const std::string& voice, int rate, int pitch, int kind, const std::string& file) {
  // The old engine must stop before g_kind changes, because EngineStop finds its adapter through
  // g_kind: going from 3 to 5, a later stop would reach speech-dispatcher and leave MBROLA
  // running.
  if (g_started) EngineStop();
  g_kind = kind;
  const EngineAdapterKind which = AdapterForKind(kind);
  const Route& route = RouteFor(which);
  const EngineAdapter* adapter = route.adapter();
  EngineStartRequest request{voice, rate, pitch, g_speed_level, file};
  // Each adapter kind receives only the arguments it understands.
  switch (which) {
    case EngineAdapterKind::kSapi51:
    case EngineAdapterKind::kSapi54:
      request.pitch = 0;
      break;
    case EngineAdapterKind::kMbrola:
      request.voice.clear();
      break;
    case EngineAdapterKind::kSapi4:
      break;
  }
  g_failure.clear();
  const bool ready = adapter && adapter->start(request, g_failure);
  // An adapter may have written a reason and still succeeded; after a good start the failure text
  // is empty.
  if (ready) g_failure.clear();
  // Must be set before the wait below: EngineBusy goes through Current, which would give null and
  // end the wait at once.
  g_started = ready;
  platform::Trace("engine", std::string("start ") + route.name + " voz " + voice + " velocidade " +
                                std::to_string(rate) + " tom " + std::to_string(pitch) +
                                (ready ? " pronto" : " falhou"));
  if (!ready) platform::Trace("engine", "motivo " + g_failure);
  if (ready) {
    while (EngineBusy(true)) PauseMs(50);
  }
  return ready;
}

bool EngineStart(int voice, int rate, int pitch, int kind, const std::string& file) {
  return EngineStart(std::to_string(voice), rate, pitch, kind, file);
}

const std::string& EngineStartFailure() {
  return g_failure;
}

void SetEngineSpeedLevel(int level) {
  // Levels outside 1..5 become 3, the engine's own speed.
  g_speed_level = level >= 1 && level <= 5 ? level : 3;
}

double SpeedLevelFactor(int level) {
  return level >= 1 && level <= 5 ? kSpeedLevelFactors[level - 1] : 1.0;
}

// The literals are converted to CP1252, while voz is only trimmed and joined as it comes. A count
// of 1 gives "voz", 131 gives "vozes".
std::string NoSuchVoice(std::string_view voz, size_t count) {
  return platform::Utf8ToCp1252("não há voz ") + std::string(platform::TrimBlanks(voz)) +
         platform::Utf8ToCp1252("; a lista tem ") + std::to_string(count) +
         (count == 1 ? " voz" : " vozes");
}

// The flag falls only after the adapter has stopped, since Current needs it; a repeated call finds
// no adapter.
void EngineStop() {
  if (const EngineAdapter* adapter = Current()) {
    platform::Trace("engine", "stop");
    adapter->stop();
  }
  g_started = false;
}

void EngineSpeak(std::string_view text) {
  if (const EngineAdapter* adapter = Current()) {
    platform::Trace("engine", std::string("speak ") + std::string(text));
    adapter->speak(text);
  }
}

bool EngineBusy(bool text_only) {
  // Pumped even with no engine started, and before the lookup, so that a start or stop made by a
  // message handler is seen in the answer.
  PumpMessages();
  const EngineAdapter* adapter = Current();
  return adapter && adapter->busy(text_only);
}

void EngineSilence() {
  if (const EngineAdapter* adapter = Current()) {
    platform::Trace("engine", "silence");
    adapter->silence();
  }
}

bool EngineLost() {
  const EngineAdapter* adapter = Current();
  return adapter && adapter->lost();
}

// The number as the caller gave it, not the adapter kind it maps to: 7 stays 7.
int EngineKind() {
  return g_kind;
}

const char* EngineName(EngineAdapterKind kind) {
  const EngineAdapter* adapter = RouteFor(kind).adapter();
  return adapter ? adapter->name : nullptr;
}

// Asks the adapter of the given kind, whether or not an engine is started.
std::vector<EngineVoice> EngineVoiceList(EngineAdapterKind kind) {
  const EngineAdapter* adapter = RouteFor(kind).adapter();
  return adapter ? adapter->voices() : std::vector<EngineVoice>{};
}

std::vector<std::string> EngineVoices(EngineAdapterKind kind) {
  std::vector<std::string> labels;
  for (const EngineVoice& voice : EngineVoiceList(kind)) labels.push_back(VoiceLabel(voice));
  return labels;
}

int EnginePortugueseVoice(EngineAdapterKind kind) {
  // speech-dispatcher and the MBROLA voice keep their own voice and are
  // told the language; espeak-ng is given one voice of its list.
  if (kind != EngineAdapterKind::kSapi4) return 0;
  // Turns the zero-based index into a voice number counted from 1: index 4 gives voice 5.
  return FindPortugueseVoice(EngineVoiceList(kind), kEspeakOtherSynthesiser) + 1;
}
