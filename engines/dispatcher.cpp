// The engine dispatcher: routes each call to the adapter of the kind chosen
// at start-up, waits after a start until the engine is idle, and pumps the
// console's messages before every busy test so that the engines' and the
// sound device's notices are handled before the answer.
#include "engines/dispatcher.h"

#include <string>

#include "console/window.h"
#include "engines/adapter.h"
#include "platform/trace.h"

namespace {

// Changes only in EngineStart, so after a stop or a failed start EngineKind still gives the last
// kind asked for.
int g_kind = 4;
// While false, Current gives null: speak and silence then do nothing, and the busy and lost tests
// answer false.
bool g_started = false;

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

// A kind without a row falls back to the first one, SAPI 4, so the reference is always valid.
const Route& RouteFor(EngineAdapterKind kind) {
  for (const Route& route : kRoutes) {
    if (route.kind == kind) return route;
  }
  return kRoutes[0];
}

const EngineAdapter* Current() {
  return g_started ? RouteFor(AdapterForKind(g_kind)).adapter() : nullptr;
}

}  // namespace

// Kinds 4, 0 or -1 all end in the default, SAPI 4.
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

bool EngineStart(int voice, int rate, int pitch, int kind, const std::string& file) {
  // Must come before g_kind changes, because EngineStop finds the adapter through it. Going from
  // kind 3 to 5 with the order reversed would stop the speechd adapter and leave the MBROLA one
  // running.
  if (g_started) EngineStop();
  g_kind = kind;
  const EngineAdapterKind which = AdapterForKind(kind);
  const Route& route = RouteFor(which);
  const EngineAdapter* adapter = route.adapter();
  bool ready = false;
  if (adapter) {
    // Each adapter kind receives only the arguments it understands.
    switch (which) {
      case EngineAdapterKind::kSapi51:
      case EngineAdapterKind::kSapi54:
        // The pitch is not passed on; the trace below still shows the caller's value.
        ready = adapter->start(voice, rate, 0, file);
        break;
      case EngineAdapterKind::kMbrola:
        ready = adapter->start(0, rate, pitch, file);
        break;
      case EngineAdapterKind::kSapi4:
        ready = adapter->start(voice, rate, pitch, file);
        break;
    }
  }
  // Set before the wait below: EngineBusy asks Current, which would otherwise give null and end
  // the wait at once.
  g_started = ready;
  platform::Trace("engine", std::string("start ") + route.name + " voz " + std::to_string(voice) +
                                " velocidade " + std::to_string(rate) + " tom " +
                                std::to_string(pitch) + (ready ? " pronto" : " falhou"));
  // Each turn pumps messages through EngineBusy, so notices that finish queued text can arrive
  // while this waits.
  if (ready) {
    while (EngineBusy(true)) PauseMs(50);
  }
  return ready;
}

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
  PumpMessages();
  // Looked up after the pump, so a start or stop made by a message handler is already seen here.
  const EngineAdapter* adapter = Current();
  return adapter && adapter->busy(text_only);
}

void EngineSilence() {
  if (const EngineAdapter* adapter = Current()) {
    platform::Trace("engine", "silence");
    adapter->silence();
  }
}

// Pumps nothing itself, so a failure reported by a console message shows only after that message
// is handled. After EngineStop the answer is false.
bool EngineLost() {
  const EngineAdapter* adapter = Current();
  return adapter && adapter->lost();
}

int EngineKind() {
  return g_kind;
}

// Needs no started engine; gives the adapter's own name, not the route's name used in the trace.
const char* EngineName(EngineAdapterKind kind) {
  const EngineAdapter* adapter = RouteFor(kind).adapter();
  return adapter ? adapter->name : nullptr;
}

std::vector<std::string> EngineVoices(EngineAdapterKind kind) {
  const EngineAdapter* adapter = RouteFor(kind).adapter();
  return adapter ? adapter->voices() : std::vector<std::string>{};
}
