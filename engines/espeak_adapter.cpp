// SPDX-License-Identifier: GPL-3.0-or-later
// The SAPI 4 engine kinds on the espeak-ng library, in-process.
//
// espeak-ng is not thread-safe and its synthesis blocks, so after start one
// worker thread owns it: it takes texts from a queue, synthesises each into
// 16-bit mono sound and hands the sound to the UI thread as notices behind
// the console's message ConsoleMessage::kEngineNotice. The UI thread plays the sound
// through the WAV player, so a waiting key, SilenceSpeech, the trace and the
// sound device treat it as they treat the built-in voice, and nothing here
// ever blocks the UI thread on synthesis.
//
// Every text and every notice carries the generation it belongs to;
// silence starts a new generation, which makes the worker abandon the text
// it is on (the synthesis callback asks espeak-ng to stop) and the UI
// thread ignore what was already posted.
#include "engines/espeak_adapter.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "audio/wav_data.h"
#include "audio/wav_player.h"
#include "console/window.h"
#include "engines/adapter.h"
#include "engines/engine_text.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace {

// espeak-ng hands over sound in pieces of this many milliseconds; small, so
// that the first piece of a text is ready at once.
constexpr int kSynthPieceMs = 20;
// After the first piece of a text, the player gets pieces of at least this
// many samples (unless the text has no more), so that its four buffers hold
// enough sound to ride over a busy UI thread.
constexpr size_t kMinQueuedSamples = 5512;
constexpr size_t kMaxQueuedSamples = kWavPieceMax / 2;
constexpr int kPlayerBuffers = 4;

enum class NoticeKind { kSound, kTextDone, kFailed };

struct Notice {
  uint32_t generation;
  NoticeKind kind;
  std::vector<int16_t> samples;
};

struct Job {
  uint32_t generation;
  std::string utf8;
};

// Shared by the UI thread and the worker, under g_lock.
std::mutex g_lock;
std::condition_variable g_jobs_waiting;
std::deque<Job> g_jobs;
std::deque<Notice> g_notices;
bool g_quit = false;
std::atomic<uint32_t> g_generation{0};

// The worker's own.
std::thread g_worker;
uint32_t g_job_generation = 0;

// The UI thread's own.
bool g_started = false;
int g_sample_rate = 22050;
int g_pending = 0;  // texts handed over and not yet synthesised
bool g_audio_on = false;
bool g_lost = false;
bool g_feeding = false;
uint32_t g_cuts_seen = 0;
std::vector<int16_t> g_sound;  // synthesised, not yet given to the player
size_t g_sound_from = 0;
EspeakInUse g_in_use;
std::vector<EngineVoice> g_voices;  // read at start

void Post(Notice notice) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_notices.push_back(std::move(notice));
  }
  PostConsoleMessage(ConsoleMessage::kEngineNotice, 0, 0);
}

// On the worker, inside espeak_Synth. Returning 1 abandons the text.
int SynthCallback(short* samples, int count, espeak_EVENT*) {
  if (g_generation.load() != g_job_generation) return 1;
  if (samples && count > 0) {
    Post({g_job_generation, NoticeKind::kSound, std::vector<int16_t>(samples, samples + count)});
  }
  return 0;
}

void WorkerMain() {
  std::unique_lock<std::mutex> lock(g_lock);
  for (;;) {
    g_jobs_waiting.wait(lock, [] { return g_quit || !g_jobs.empty(); });
    if (g_quit) return;
    Job job = std::move(g_jobs.front());
    g_jobs.pop_front();
    lock.unlock();
    if (job.generation == g_generation.load()) {
      g_job_generation = job.generation;
      const espeak_ERROR result =
          espeak_Synth(job.utf8.c_str(), job.utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                       nullptr, nullptr);
      Post({job.generation, result == EE_OK ? NoticeKind::kTextDone : NoticeKind::kFailed, {}});
    }
    lock.lock();
  }
}

size_t SoundWaiting() {
  return g_sound.size() - g_sound_from;
}

void DropSound() {
  g_sound.clear();
  g_sound_from = 0;
}

// Forgets every text and every piece of sound of the current generation.
void Abandon() {
  g_generation.fetch_add(1);
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_jobs.clear();
    g_notices.clear();
  }
  DropSound();
  g_pending = 0;
  g_audio_on = false;
}

// Gives the player as much waiting sound as it takes without waiting. Runs
// from the message pump, so it must not wait itself; PlayPcm of a piece
// that PcmQueueRoom allows returns at once.
void Feed() {
  if (g_feeding || !g_started) return;
  g_feeding = true;
  const OwnRatePlayback own_rate;
  while (SoundWaiting() > 0) {
    // Our sound in the player was cut (a key, SilenceSpeech): the rest of
    // the text goes with it, as with the built-in voice.
    if (PlaybackCuts() != g_cuts_seen) {
      Abandon();
      break;
    }
    if (StopOnKey() && KeyAvailable()) {
      StopPlayback();
      Abandon();
      break;
    }
    const int room = PcmQueueRoom(static_cast<uint32_t>(g_sample_rate), 16, 1);
    if (room == 0) break;
    const size_t waiting = SoundWaiting();
    const bool player_idle = room == kPlayerBuffers;
    if (!player_idle && waiting < kMinQueuedSamples && g_pending > 0) break;
    const size_t count = std::min(waiting, kMaxQueuedSamples);
    // A copy: the player may pump messages, and a notice handled meanwhile
    // grows (and moves) the waiting sound.
    const auto first = g_sound.begin() + static_cast<std::ptrdiff_t>(g_sound_from);
    const std::vector<int16_t> piece(first, first + static_cast<std::ptrdiff_t>(count));
    g_sound_from += count;
    PlayPcm(reinterpret_cast<const uint8_t*>(piece.data()), static_cast<uint32_t>(count * 2),
            static_cast<uint32_t>(g_sample_rate), 16, 1);
    g_cuts_seen = PlaybackCuts();
    if (g_sound_from == g_sound.size()) DropSound();
  }
  g_feeding = false;
}

void OnNotice(uintptr_t, uintptr_t) {
  std::deque<Notice> notices;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    notices.swap(g_notices);
  }
  const uint32_t generation = g_generation.load();
  for (Notice& notice : notices) {
    if (notice.generation != generation) continue;
    switch (notice.kind) {
      case NoticeKind::kSound:
        if (!g_audio_on) {
          g_audio_on = true;
          g_cuts_seen = PlaybackCuts();
        }
        g_sound.insert(g_sound.end(), notice.samples.begin(), notice.samples.end());
        break;
      case NoticeKind::kTextDone:
        if (g_pending > 0) --g_pending;
        break;
      case NoticeKind::kFailed:
        platform::Trace("engine", "espeak-ng falhou");
        g_lost = true;
        Abandon();
        return;
    }
  }
  Feed();
}

void OnBufferDone() {
  // Not from inside the player's own work: the notice runs Feed from the
  // next turn of the message pump.
  if (g_started && SoundWaiting() > 0) PostConsoleMessage(ConsoleMessage::kEngineNotice, 0, 0);
}

// The SAPI 4 pitch is a base frequency in hertz; espeak-ng's is 0..100 with
// 50 its voices' own. 50 Hz maps to 0, 150 Hz to 50, 250 Hz and above to 100.
int EspeakPitch(int hertz) {
  return std::clamp((hertz - 50) / 2, 0, 100);
}

// espeak-ng is set up once for the process and never shut down: its
// shutdown can hang when it follows a set-up closely (its own queue thread
// is not yet waiting), and a start after a stop needs it again anyway.
bool EspeakReady() {
  static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kSynthPieceMs, nullptr,
                                            espeakINITIALIZE_DONT_EXIT);
  if (rate > 0) g_sample_rate = rate;
  return rate > 0;
}

const espeak_VOICE* const* VoiceList(int& count) {
  const espeak_VOICE** list = espeak_ListVoices(nullptr);
  count = 0;
  while (list && list[count]) ++count;
  return list;
}

EngineVoice VoiceOf(const espeak_VOICE* voice) {
  EngineVoice v;
  v.name = platform::Utf8ToCp1252(voice->name ? voice->name : "");
  v.identifier = voice->identifier ? voice->identifier : "";
  // The languages field is a list of a priority byte and a language name,
  // ended by a priority of 0.
  for (const char* at = voice->languages; at && *at;) {
    const std::string language = at + 1;
    if (!language.empty()) v.languages.push_back(language);
    at += 1 + language.size() + 1;
  }
  return v;
}

std::vector<EngineVoice> ReadVoices() {
  std::vector<EngineVoice> voices;
  int count = 0;
  const espeak_VOICE* const* list = VoiceList(count);
  voices.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) voices.push_back(VoiceOf(list[i]));
  return voices;
}

// The index in `voices` that the request names; -1 with `why` set when it
// names none. -2: the engine's own default voice.
int ChooseVoice(const std::string& voz, const std::vector<EngineVoice>& voices, std::string& why) {
  const VoiceRequest request = ReadVoiceRequest(voz);
  int index = -1;
  switch (request.kind) {
    case VoiceRequest::kPortuguese:
      index = FindPortugueseVoice(voices, kEspeakOtherSynthesiser);
      return index >= 0 ? index : -2;
    case VoiceRequest::kNumber:
      if (request.number >= 1 && static_cast<size_t>(request.number) <= voices.size())
        index = request.number - 1;
      break;
    case VoiceRequest::kText:
      index = FindVoiceByText(voices, request.text);
      break;
  }
  if (index < 0) why = NoSuchVoice(voz, voices.size());
  return index;
}

// The words per minute of the configured rate (0: the voice's own) at the
// program's speed level, within what espeak-ng takes.
int EspeakRate(int rate, int level) {
  const int base = rate != 0 ? rate : espeak_GetParameter(espeakRATE, 0);
  if (level == 3) return base;
  return std::clamp(static_cast<int>(std::lround(base * SpeedLevelFactor(level))),
                    espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

bool Start(const EngineStartRequest& request, std::string& why) {
  if (g_started) return false;
  // The sound always goes to the player; no output file is offered.
  if (!request.file.empty()) {
    why = platform::Utf8ToCp1252("espeak-ng não grava em arquivo");
    return false;
  }
  if (!EspeakReady()) {
    why = platform::Utf8ToCp1252("a biblioteca espeak-ng não achou os seus dados");
    return false;
  }
  g_voices = ReadVoices();
  const int index = ChooseVoice(request.voice, g_voices, why);
  if (index == -1) return false;
  const char* identifier =
      index >= 0 ? g_voices[static_cast<size_t>(index)].identifier.c_str() : "default";
  if (espeak_SetVoiceByName(identifier) != EE_OK) {
    why = platform::Utf8ToCp1252("espeak-ng recusou a voz ") + identifier;
    return false;
  }
  // Zero keeps the engine's own value, also after an earlier start set one.
  espeak_SetParameter(espeakRATE, EspeakRate(request.rate, request.speed_level), 0);
  espeak_SetParameter(
      espeakPITCH,
      request.pitch != 0 ? EspeakPitch(request.pitch) : espeak_GetParameter(espeakPITCH, 0), 0);
  espeak_SetParameter(espeakVOLUME, kEspeakVolume, 0);
  const espeak_VOICE* current = espeak_GetCurrentVoice();
  g_in_use = {current && current->identifier ? current->identifier : "",
              espeak_GetParameter(espeakRATE, 1), espeak_GetParameter(espeakPITCH, 1),
              espeak_GetParameter(espeakVOLUME, 1)};
  espeak_SetSynthCallback(SynthCallback);

  g_pending = 0;
  g_audio_on = false;
  g_lost = false;
  DropSound();
  g_quit = false;
  SetMessageHandler(ConsoleMessage::kEngineNotice, OnNotice);
  SetBufferDoneHook(OnBufferDone);
  g_worker = std::thread(WorkerMain);
  g_started = true;
  return true;
}

void Stop() {
  if (!g_started) return;
  Abandon();
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_quit = true;
  }
  g_jobs_waiting.notify_one();
  g_worker.join();
  SetBufferDoneHook(nullptr);
  SetMessageHandler(ConsoleMessage::kEngineNotice, nullptr);
  g_started = false;
}

void Speak(std::string_view input) {
  std::string text = EngineTextTrimmed(input);
  if (text.empty()) return;
  if (IsLoneDigit(text)) text += '.';
  if (!g_started || g_lost || (StopOnKey() && KeyAvailable())) return;
  if (g_pending > 0) PauseMs(20);
  const uint32_t generation = g_generation.load();
  {
    std::lock_guard<std::mutex> lock(g_lock);
    for (std::string_view piece : EngineTextPieces(text)) {
      platform::Trace("engine", "espeak-ng " + std::string(piece));
      g_jobs.push_back({generation, platform::Cp1252ToUtf8(piece)});
      ++g_pending;
    }
  }
  g_jobs_waiting.notify_one();
}

bool Busy(bool text_only) {
  if (!g_started) return false;
  Feed();
  if (g_audio_on && g_pending == 0 && SoundWaiting() == 0 &&
      PcmQueueRoom(static_cast<uint32_t>(g_sample_rate), 16, 1) == kPlayerBuffers) {
    g_audio_on = false;
  }
  return text_only ? g_pending > 0 : g_pending > 0 || g_audio_on;
}

void Silence() {
  if (!g_started) return;
  // The player is the engine's audio: cutting it is the reset.
  if (g_audio_on) StopPlayback();
  Abandon();
}

bool Lost() {
  return g_lost;
}

std::vector<EngineVoice> Voices() {
  // The library is the worker's while an engine runs; the list read at
  // start is the same.
  if (g_started) return g_voices;
  if (!EspeakReady()) return {};
  return ReadVoices();
}

constexpr EngineAdapter kAdapter = {"espeak-ng", Start, Stop, Speak, Busy, Silence, Lost, Voices};

}  // namespace

const EngineAdapter& EspeakAdapter() {
  return kAdapter;
}

EspeakInUse EspeakSettingsInUse() {
  return g_in_use;
}

int EspeakPitchFor(int hertz) {
  return EspeakPitch(hertz);
}
