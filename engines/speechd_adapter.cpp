// SPDX-License-Identifier: GPL-3.0-or-later
// The SAPI 5 engine kinds on speech-dispatcher, through libspeechd: one
// connection for the run, the current output module's voices, asynchronous
// speech, and the daemon's begin, end and cancel events in place of the
// done event.
//
// libspeechd calls the event callbacks on a thread of its own, which it
// cancels at close. They only update the set of messages still to be
// spoken, under a lock, and post the engine wake-up to the console so that
// a wait for the next message on the UI thread comes back and asks again;
// the thread cannot be cancelled while they run.
#include "engines/speechd_adapter.h"

#include <speech-dispatcher/libspeechd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>

#include "console/window.h"
#include "engines/adapter.h"
#include "platform/cancellation.h"
#include "platform/socket.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace {

using Clock = std::chrono::steady_clock;

SPDConnection* g_connection = nullptr;
bool g_lost = false;
int g_voice_count = 0;
int g_voice = 0;
// The output module's voices, read once for the run: libspeechd takes over
// a second to parse a list of thousands.
std::vector<EngineVoice> g_voices;
std::vector<std::string> g_voice_names;  // as the daemon names them, UTF-8
std::string g_language;                  // what the last start set, or empty

// Shared with libspeechd's event thread, under g_lock.
std::mutex g_lock;
std::condition_variable g_done;
std::set<size_t> g_speaking;  // said and neither ended nor cancelled
// Events that came before their say returned its message id.
std::set<size_t> g_finished_early;
// Messages up to this id were cancelled all at once; their events are late.
size_t g_cancelled_up_to = 0;
size_t g_last_id = 0;
SpeechdEventTimes g_times;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void OnEvent(size_t id, size_t, SPDNotificationType type) {
  // libspeechd cancels this thread at close; not in the middle of this.
  const platform::CancellationHeld held;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (type == SPD_EVENT_BEGIN) {
      g_times.begin_ns = Now();
      return;
    }
    (type == SPD_EVENT_END ? g_times.end_ns : g_times.cancel_ns) = Now();
    if (id > g_cancelled_up_to && g_speaking.erase(id) == 0) g_finished_early.insert(id);
  }
  g_done.notify_all();
  PostConsoleMessage(ConsoleMessage::kEngineWake, 0, 0);
}

// A daemon that went away leaves the socket hung up.
bool ConnectionHungUp() {
  return platform::SocketHungUp(g_connection->socket);
}

void MarkLost() {
  if (g_lost) return;
  g_lost = true;
  platform::Trace("engine", "speech-dispatcher perdido");
  std::lock_guard<std::mutex> lock(g_lock);
  g_speaking.clear();
  g_finished_early.clear();
}

SPDConnection* Connect() {
  // An address set for us (SPEECHD_ADDRESS) names a daemon someone else
  // runs; only the user's default one is started on demand.
  const bool autospawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("foliante", "fala", nullptr, SPD_MODE_THREADED, nullptr, autospawn, &error);
  std::free(error);
  return connection;
}

void ReadVoices(SPDConnection* connection) {
  if (!g_voices.empty()) return;
  SPDVoice** voices = spd_list_synthesis_voices(connection);
  for (int i = 0; voices && voices[i]; ++i) {
    EngineVoice v;
    g_voice_names.push_back(voices[i]->name ? voices[i]->name : "");
    v.name = platform::Utf8ToCp1252(g_voice_names.back());
    if (voices[i]->language && *voices[i]->language) v.languages.push_back(voices[i]->language);
    g_voices.push_back(v);
  }
  if (voices) free_spd_voices(voices);
}

// The language VOZ=0 asks for: the daemon then takes the user's own
// voice of its output module for it.
constexpr const char* kPortuguese = "pt-BR";

// The daemon's rate -100..100 for the configured rate -10..10 at the
// program's speed level. The steps are those that bring the daemon's
// espeak-ng module (its default, 170 words a minute from 80 at -100 to 449
// at 100) to kSpeedLevelFactors.
constexpr int kDaemonRateSteps[5] = {-55, -28, 0, 15, 37};
// The daemon's volume -100..100 at which its espeak-ng module speaks as
// loud as the built-in voice (its default of 100 is some 2.5 dB louder).
constexpr int kDaemonVolume = 40;

int DaemonRate(int rate, int level) {
  const int step = level >= 1 && level <= 5 ? kDaemonRateSteps[level - 1] : 0;
  return std::clamp(rate * 10 + step, -100, 100);
}

bool Start(const EngineStartRequest& request, std::string& why) {
  if (g_connection) return false;
  // The daemon plays the sound itself; it offers no output file.
  if (!request.file.empty()) {
    why = platform::Utf8ToCp1252("o speech-dispatcher não grava em arquivo");
    return false;
  }
  g_connection = Connect();
  if (!g_connection) {
    why = platform::Utf8ToCp1252("o serviço speech-dispatcher não respondeu");
    return false;
  }
  g_lost = false;
  g_connection->callback_begin = OnEvent;
  g_connection->callback_end = OnEvent;
  g_connection->callback_cancel = OnEvent;
  spd_set_notification_on(g_connection, SPD_BEGIN);
  spd_set_notification_on(g_connection, SPD_END);
  spd_set_notification_on(g_connection, SPD_CANCEL);

  ReadVoices(g_connection);
  g_voice_count = static_cast<int>(g_voices.size());
  const auto fail = [&](std::string reason) {
    why = std::move(reason);
    spd_close(g_connection);
    g_connection = nullptr;
    return false;
  };
  if (g_voice_count == 0) return fail(platform::Utf8ToCp1252("o speech-dispatcher não tem vozes"));
  const VoiceRequest wanted = ReadVoiceRequest(request.voice);
  int voice = 0;  // 0: the user's own voice, in the language below
  int rate = request.rate;
  std::string language = kPortuguese;
  switch (wanted.kind) {
    case VoiceRequest::kPortuguese:
      break;
    case VoiceRequest::kNumber:
      // A number outside the list falls back to the default voice at its
      // own rate.
      if (wanted.number >= 1 && wanted.number <= g_voice_count) {
        voice = wanted.number;
        language.clear();
      } else {
        rate = 0;
      }
      break;
    case VoiceRequest::kText: {
      const int index = FindVoiceByText(g_voices, wanted.text);
      if (index < 0) return fail(NoSuchVoice(request.voice, g_voices.size()));
      const EngineVoice& found = g_voices[static_cast<size_t>(index)];
      // A language tag keeps the user's voice for that language; a name
      // chooses that voice.
      const bool by_language = IsLanguageTagOf(found, wanted.text);
      if (by_language) {
        language = found.languages[0];
      } else {
        voice = index + 1;
        language.clear();
      }
      break;
    }
  }
  if (voice > 0) {
    spd_set_synthesis_voice(g_connection, g_voice_names[static_cast<size_t>(voice - 1)].c_str());
  } else {
    spd_set_language(g_connection, language.c_str());
  }
  g_language = language;
  spd_set_volume(g_connection, kDaemonVolume);
  // The daemon's rate runs -100..100; one outside -10..10 is ignored.
  if (rate >= -10 && rate <= 10)
    spd_set_voice_rate(g_connection, DaemonRate(rate, request.speed_level));
  g_voice = voice;
  return true;
}

bool Busy(bool) {
  if (!g_connection || g_lost) return false;
  if (ConnectionHungUp()) {
    MarkLost();
    return false;
  }
  std::unique_lock<std::mutex> lock(g_lock);
  if (g_done.wait_for(lock, std::chrono::milliseconds(20), [] { return g_speaking.empty(); })) {
    return false;
  }
  lock.unlock();
  PostConsoleMessage(ConsoleMessage::kEngineWake, 0, 0);
  return true;
}

void Speak(std::string_view input) {
  if (!g_connection || g_lost) return;
  const std::string text = platform::Cp1252ToUtf8(input.empty() ? std::string_view(" ") : input);
  const int id = spd_say(g_connection, SPD_TEXT, text.c_str());
  if (id <= 0) {
    if (ConnectionHungUp()) {
      MarkLost();
    } else {
      platform::SystemBeep();
    }
    return;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  const size_t message = static_cast<size_t>(id);
  g_last_id = std::max(g_last_id, message);
  if (g_finished_early.erase(message) == 0) g_speaking.insert(message);
}

void Silence() {
  if (!g_connection || g_lost) return;
  if (spd_cancel(g_connection) == 0) {
    // Whatever was said before this is gone; late events for it are
    // ignored rather than taken for new messages.
    std::lock_guard<std::mutex> lock(g_lock);
    g_cancelled_up_to = g_last_id;
    g_speaking.clear();
    g_finished_early.clear();
  } else if (ConnectionHungUp()) {
    MarkLost();
  }
  g_done.notify_all();
  PauseMs(50);
}

void Stop() {
  if (!g_connection) return;
  while (Busy(false)) PauseMs(300);
  spd_close(g_connection);
  g_connection = nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  g_speaking.clear();
  g_finished_early.clear();
  g_cancelled_up_to = 0;
  g_last_id = 0;
}

bool Lost() {
  if (g_connection && !g_lost && ConnectionHungUp()) MarkLost();
  return g_lost;
}

std::vector<EngineVoice> Voices() {
  if (g_voices.empty()) {
    SPDConnection* connection = g_connection ? g_connection : Connect();
    if (!connection) return {};
    ReadVoices(connection);
    if (connection != g_connection) spd_close(connection);
  }
  return g_voices;
}

constexpr EngineAdapter kAdapter = {
    "speech-dispatcher", Start, Stop, Speak, Busy, Silence, Lost, Voices};

}  // namespace

const EngineAdapter& SpeechdAdapter() {
  return kAdapter;
}

SpeechdEventTimes SpeechdLastEventTimes() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_times;
}

int SpeechdVoiceInUse() {
  return g_connection ? g_voice : 0;
}

int SpeechdRateInUse() {
  return g_connection ? spd_get_voice_rate(g_connection) : 0;
}

std::string SpeechdLanguageInUse() {
  return g_connection ? g_language : std::string();
}
