// The engine dispatcher: routes each call to the adapter of the kind chosen
// at start-up, waits after a start until the engine is idle, and pumps the
// console's messages before every busy test so that the engines' and the
// sound device's notices are handled before the answer.
//
// An adapter is a table of operations. A kind whose adapter is not built
// into this program answers every start with false, so the speech service
// keeps its built-in voice.
#include "engines/dispatcher.h"

#include <string>

#include "console/window.h"
#include "engines/mbrola_bridge.h"
#include "platform/trace.h"

namespace {

struct EngineAdapter {
  const char* name;
  bool (*start)(int voice, int rate, int pitch, const std::string& file);
  void (*stop)();
  void (*speak)(std::string_view text);
  bool (*busy)(bool text_only);
  void (*silence)();
};

int g_kind = 4;
bool g_started = false;

const char* AdapterName(EngineAdapterKind adapter) {
  switch (adapter) {
    case EngineAdapterKind::kMbrola:
      return "mbrola";
    case EngineAdapterKind::kSapi51:
      return "sapi5.1";
    case EngineAdapterKind::kSapi54:
      return "sapi5.4";
    case EngineAdapterKind::kSapi4:
      break;
  }
  return "sapi4";
}

bool MbrolaAdapterStart(int, int rate, int pitch, const std::string& file) {
  return MbrolaStart(rate, pitch, file);
}
void MbrolaAdapterSpeak(std::string_view text) { MbrolaSpeak(std::string(text)); }
bool MbrolaAdapterBusy(bool) { return MbrolaBusy(); }

constexpr EngineAdapter kMbrolaAdapter = {"mbrola", MbrolaAdapterStart, MbrolaStop,
                                          MbrolaAdapterSpeak, MbrolaAdapterBusy, MbrolaSilence};

const EngineAdapter* Adapter(EngineAdapterKind kind) {
  return kind == EngineAdapterKind::kMbrola ? &kMbrolaAdapter : nullptr;
}

const EngineAdapter* Current() {
  return g_started ? Adapter(AdapterForKind(g_kind)) : nullptr;
}

}  // namespace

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
  g_kind = kind;
  const EngineAdapterKind which = AdapterForKind(kind);
  const EngineAdapter* adapter = Adapter(which);
  bool ready = false;
  if (adapter) {
    // Each adapter kind receives only the arguments it understands.
    switch (which) {
      case EngineAdapterKind::kSapi51:
      case EngineAdapterKind::kSapi54:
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
  g_started = ready;
  platform::Trace("engine", std::string("start ") + AdapterName(which) + " voz " +
                                std::to_string(voice) + " velocidade " + std::to_string(rate) +
                                " tom " + std::to_string(pitch) + (ready ? " pronto" : " falhou"));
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
  const EngineAdapter* adapter = Current();
  return adapter && adapter->busy(text_only);
}

void EngineSilence() {
  if (const EngineAdapter* adapter = Current()) {
    platform::Trace("engine", "silence");
    adapter->silence();
  }
}

int EngineKind() {
  return g_kind;
}
