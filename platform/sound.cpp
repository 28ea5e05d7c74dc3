// SPDX-License-Identifier: GPL-3.0-or-later
// Sound output service on SDL2 audio: the player's device and its buffer
// queue, the tone output, and the fall-back to the dummy driver.
#include "platform/sound.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/trace.h"

namespace platform {
namespace {

/*
 * The player hands the device whole buffers and expects to hear of each one
 * when it has been played. SDL instead asks a callback on its own thread for
 * one period of samples at a time. The callback here takes those samples
 * from the queue of written buffers, back to back, and fills with silence
 * when the queue runs dry. A buffer whose last sample has been handed over is
 * reported only a couple of periods later: by then that sample has left the
 * driver's own queue, so the player may close the device on the notice
 * without cutting the end of the sound.
 *
 * The period is short (4 to 8 ms) because it bounds both how soon a sound
 * starts and how much still sounds after a key stops it.
 */

constexpr uint32_t kPrepared = 1;
constexpr uint32_t kQueued = 2;

constexpr uint64_t kDoneDelayPeriods = 2;
constexpr auto kFirstBufferWait = std::chrono::milliseconds(30);
constexpr uint32_t kMaxRate = 384000;

struct Finished {
  SoundBuffer* buffer;
  uint64_t period;
};

struct PlayerState {
  std::mutex lock;
  std::condition_variable written;
  SDL_AudioDeviceID device = 0;
  uint32_t rate = 0;
  int bits = 0;
  int channels = 0;
  SoundDoneNotice notice = nullptr;
  uint8_t silence = 0;
  std::deque<SoundBuffer*> queue;
  uint32_t offset = 0;  // bytes of queue.front() already handed over
  std::vector<Finished> finished;
  uint64_t period = 0;
  bool first_period_done = false;
  bool closing = false;
};

struct ToneState {
  std::mutex lock;
  SDL_AudioDeviceID device = 0;
  uint32_t rate = 0;
  int bits = 0;
  int channels = 0;
  uint8_t silence = 0;
  std::vector<uint8_t> samples;
  size_t position = 0;
  bool loop = false;
};

struct AudioState {
  bool ready = false;
  bool dummy = false;
};

// Never destroyed: SDL's device threads may still run while the program's
// static objects are torn down at exit.
PlayerState& Player() {
  static PlayerState* state = new PlayerState;
  return *state;
}

ToneState& Tone() {
  static ToneState* state = new ToneState;
  return *state;
}

AudioState audio;

bool FormatSupported(uint32_t rate, int bits, int channels) {
  return (bits == 8 || bits == 16) && channels >= 1 && channels <= 8 && rate >= 1 &&
         rate <= kMaxRate;
}

// The largest power of two not above rate / 128 (at least 64): 4 to 8 ms
// per period at the usual rates.
uint16_t PeriodSamples(uint32_t rate) {
  uint32_t samples = 64;
  while (samples * 2 <= rate / 128 && samples < 4096) samples *= 2;
  return static_cast<uint16_t>(samples);
}

bool ErrorSaysBusy(const char* error) {
  std::string text(error ? error : "");
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("busy") != std::string::npos;
}

void CloseAllAtExit() {
  PlayerState& p = Player();
  {
    std::lock_guard guard(p.lock);
    p.notice = nullptr;
  }
  if (p.device) SDL_CloseAudioDevice(p.device);
  p.device = 0;
  if (Tone().device) SDL_CloseAudioDevice(Tone().device);
  Tone().device = 0;
}

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its complaints straight to stderr, across the terminal
// console's screen, on a machine with no sound card; the fall-back to the
// dummy driver already answers them.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(SilentAlsaError);
  dlclose(alsa);
}

// SDL logs to stderr too ("You are using the SDL disk i/o audio driver!"),
// which lands on the terminal console's screen: its lines go to the trace.
void TraceSdlLog(void*, int, SDL_LogPriority, const char* message) {
  Trace("sdl", Utf8ToCp1252(message ? message : ""));
}

}  // namespace

bool SoundDeviceMissing() {
  return audio.dummy;
}

namespace {

bool EnsureAudio() {
  if (audio.ready) return true;
  SDL_LogSetOutputFunction(TraceSdlLog, nullptr);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    QuietAlsa();
  } else {
    // No driver at all: stay silent, but keep the pace of real playback.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio.dummy = true;
  }
  audio.ready = true;
  std::atexit(CloseAllAtExit);
  return true;
}

void CloseTone() {
  ToneState& t = Tone();
  if (t.device) SDL_CloseAudioDevice(t.device);
  std::lock_guard guard(t.lock);
  t.device = 0;
  t.samples.clear();
  t.position = 0;
  t.loop = false;
}

bool SwitchToDummy() {
  CloseTone();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  audio.dummy = true;
  audio.ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return audio.ready;
}

uint32_t SystemOpenDevice(const void* spec, const char** error) {
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, static_cast<const SDL_AudioSpec*>(spec), nullptr, 0);
  if (!device) *error = SDL_GetError();
  return device;
}

const SoundDeviceOperations kSystemDevice = {SystemOpenDevice};
SoundDeviceOperations g_device_ops = kSystemDevice;

// Opens the default output; when the driver has no device to give (not even
// a busy one), the rest of the run goes to the dummy driver.
SDL_AudioDeviceID OpenOutput(const SDL_AudioSpec& want, int& result) {
  const char* error = "";
  SDL_AudioDeviceID device = g_device_ops.open_device(&want, &error);
  if (device) return device;
  if (ErrorSaysBusy(error)) {
    result = kSoundAllocated;
    return 0;
  }
  // Restarting SDL's audio would close the player's device under it.
  if (!audio.dummy && !Player().device && SwitchToDummy()) {
    device = g_device_ops.open_device(&want, &error);
    if (device) return device;
  }
  result = kSoundError;
  return 0;
}

}  // namespace

bool ProbeSoundDevice() {
  if (!EnsureAudio() || audio.dummy) return false;
  SDL_AudioSpec want{};
  want.freq = 11025;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = 512;
  int result = kSoundOk;
  const SDL_AudioDeviceID device = OpenOutput(want, result);
  if (device) SDL_CloseAudioDevice(device);
  return !audio.dummy && (device != 0 || result == kSoundAllocated);
}

namespace {

// On the disk driver, which tests use to capture what was played, the tone
// output writes a file of its own: the player's file name with ".tone"
// added, so that the two outputs never write into one file.
SDL_AudioDeviceID OpenToneOutput(const SDL_AudioSpec& want, int& result) {
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::strcmp(driver, "disk") != 0) return OpenOutput(want, result);
  constexpr const char* kFileVariable = "SDL_DISKAUDIOFILE";
  const char* file = std::getenv(kFileVariable);
  const std::string player = file ? file : "sdlaudio.raw";
  setenv(kFileVariable, (player + ".tone").c_str(), 1);
  SDL_AudioDeviceID device = OpenOutput(want, result);
  if (file)
    setenv(kFileVariable, player.c_str(), 1);
  else
    unsetenv(kFileVariable);
  return device;
}

// Notices go out with no lock held: the console's queue has a lock of its
// own, and its dispatch calls back into SoundUnprepare.
void SendNotices(SDL_AudioDeviceID device, SoundDoneNotice notice,
                 const std::vector<SoundBuffer*>& buffers) {
  if (!notice) return;
  for (SoundBuffer* buffer : buffers)
    notice(static_cast<uintptr_t>(device), reinterpret_cast<uintptr_t>(buffer));
}

void FillPlayer(void*, Uint8* stream, int length) {
  PlayerState& p = Player();
  std::vector<SoundBuffer*> done;
  SDL_AudioDeviceID device;
  SoundDoneNotice notice;
  {
    std::unique_lock guard(p.lock);
    // The device starts its first period as soon as it is opened, a moment
    // before the player writes; waiting for that write keeps a period of
    // silence out of the start of every sound.
    if (!p.first_period_done) {
      p.written.wait_for(guard, kFirstBufferWait, [&] { return !p.queue.empty() || p.closing; });
      p.first_period_done = true;
    }
    ++p.period;
    int at = 0;
    while (at < length && !p.queue.empty()) {
      SoundBuffer* buffer = p.queue.front();
      uint32_t n =
          std::min<uint32_t>(static_cast<uint32_t>(length - at), buffer->length - p.offset);
      std::memcpy(stream + at, buffer->data + p.offset, n);
      at += static_cast<int>(n);
      p.offset += n;
      if (p.offset == buffer->length) {
        p.queue.pop_front();
        p.offset = 0;
        p.finished.push_back({buffer, p.period});
      }
    }
    if (at < length) std::memset(stream + at, p.silence, static_cast<size_t>(length - at));
    auto ripe = std::stable_partition(p.finished.begin(), p.finished.end(), [&](const Finished& f) {
      return f.period + kDoneDelayPeriods <= p.period;
    });
    for (auto it = p.finished.begin(); it != ripe; ++it) {
      it->buffer->flags &= ~kQueued;
      done.push_back(it->buffer);
    }
    p.finished.erase(p.finished.begin(), ripe);
    device = p.device;
    notice = p.notice;
  }
  SendNotices(device, notice, done);
}

void FillTone(void*, Uint8* stream, int length) {
  ToneState& t = Tone();
  std::lock_guard guard(t.lock);
  int at = 0;
  while (at < length && t.position < t.samples.size()) {
    size_t n = std::min(static_cast<size_t>(length - at), t.samples.size() - t.position);
    std::memcpy(stream + at, t.samples.data() + t.position, n);
    at += static_cast<int>(n);
    t.position += n;
    if (t.loop && t.position == t.samples.size()) t.position = 0;
  }
  if (at < length) std::memset(stream + at, t.silence, static_cast<size_t>(length - at));
}

bool ToneIdle() {
  ToneState& t = Tone();
  std::lock_guard guard(t.lock);
  return !t.loop && t.position >= t.samples.size();
}

SDL_AudioSpec SpecFor(uint32_t rate, int bits, int channels, SDL_AudioCallback fill) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate);
  want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(channels);
  want.samples = PeriodSamples(rate);
  want.callback = fill;
  return want;
}

}  // namespace

int SoundOpen(uint32_t rate, int bits, int channels, SoundDoneNotice notice) {
  PlayerState& p = Player();
  if (p.device) return kSoundOk;
  if (!FormatSupported(rate, bits, channels)) return kSoundBadFormat;
  if (!EnsureAudio()) return kSoundError;
  // A beep that has ended must not keep a device that cannot be shared.
  if (Tone().device && ToneIdle()) CloseTone();
  {
    std::lock_guard guard(p.lock);
    p.notice = notice;
    p.silence = bits == 8 ? 128 : 0;
    p.queue.clear();
    p.finished.clear();
    p.offset = 0;
    p.period = 0;
    p.first_period_done = false;
    p.closing = false;
  }
  int result = kSoundOk;
  SDL_AudioDeviceID device = OpenOutput(SpecFor(rate, bits, channels, FillPlayer), result);
  if (!device) return result;
  {
    std::lock_guard guard(p.lock);
    p.device = device;
    p.rate = rate;
    p.bits = bits;
    p.channels = channels;
  }
  SDL_PauseAudioDevice(device, 0);
  return kSoundOk;
}

bool SoundIsOpen() {
  return Player().device != 0;
}

bool SoundDeviceFormat(uint32_t& rate, int& bits, int& channels) {
  const PlayerState& p = Player();
  if (!p.device) return false;
  rate = p.rate;
  bits = p.bits;
  channels = p.channels;
  return true;
}

int SoundPrepare(SoundBuffer* buffer) {
  PlayerState& p = Player();
  if (!p.device) return kSoundInvalidHandle;
  if (!buffer || !buffer->data || buffer->length == 0) return kSoundInvalidParameter;
  std::lock_guard guard(p.lock);
  if (buffer->flags & kQueued) return kSoundStillPlaying;
  buffer->flags |= kPrepared;
  return kSoundOk;
}

int SoundWrite(SoundBuffer* buffer) {
  PlayerState& p = Player();
  if (!p.device) return kSoundInvalidHandle;
  if (!buffer) return kSoundInvalidParameter;
  {
    std::lock_guard guard(p.lock);
    if (!(buffer->flags & kPrepared)) return kSoundUnprepared;
    if (buffer->flags & kQueued) return kSoundStillPlaying;
    buffer->flags |= kQueued;
    p.queue.push_back(buffer);
  }
  p.written.notify_one();
  return kSoundOk;
}

int SoundUnprepare(SoundBuffer* buffer) {
  if (!buffer) return kSoundInvalidParameter;
  std::lock_guard guard(Player().lock);
  if (buffer->flags & kQueued) return kSoundStillPlaying;
  buffer->flags &= ~kPrepared;
  return kSoundOk;
}

void SoundReset() {
  PlayerState& p = Player();
  std::vector<SoundBuffer*> back;
  SDL_AudioDeviceID device;
  SoundDoneNotice notice;
  {
    std::lock_guard guard(p.lock);
    for (const Finished& f : p.finished) back.push_back(f.buffer);
    back.insert(back.end(), p.queue.begin(), p.queue.end());
    for (SoundBuffer* buffer : back) buffer->flags &= ~kQueued;
    p.finished.clear();
    p.queue.clear();
    p.offset = 0;
    device = p.device;
    notice = p.notice;
  }
  SendNotices(device, notice, back);
}

void SoundClose() {
  PlayerState& p = Player();
  if (!p.device) return;
  // Nothing may stay queued on a closed device: its owner would wait for it
  // for ever.
  SoundReset();
  {
    std::lock_guard guard(p.lock);
    p.closing = true;
  }
  p.written.notify_one();
  SDL_CloseAudioDevice(p.device);
  std::lock_guard guard(p.lock);
  p.device = 0;
}

bool ToneOutputPlay(const uint8_t* samples, uint32_t length, uint32_t rate, int bits, int channels,
                    bool loop) {
  if (!FormatSupported(rate, bits, channels) || (length && !samples)) return false;
  if (!EnsureAudio()) return false;
  ToneState& t = Tone();
  std::vector<uint8_t> copy(samples, samples + length);
  if (t.device && t.rate == rate && t.bits == bits && t.channels == channels) {
    std::lock_guard guard(t.lock);
    t.samples.swap(copy);
    t.position = 0;
    t.loop = loop;
    return true;
  }
  CloseTone();
  {
    std::lock_guard guard(t.lock);
    t.samples.swap(copy);
    t.position = 0;
    t.loop = loop;
    t.silence = bits == 8 ? 128 : 0;
  }
  int result = kSoundOk;
  SDL_AudioDeviceID device = OpenToneOutput(SpecFor(rate, bits, channels, FillTone), result);
  if (!device) {
    CloseTone();
    return false;
  }
  t.device = device;
  t.rate = rate;
  t.bits = bits;
  t.channels = channels;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void ToneOutputStop() {
  CloseTone();
}

const SoundDeviceOperations& SystemSoundDeviceOperations() {
  return kSystemDevice;
}

void SetSoundDeviceOperations(const SoundDeviceOperations& ops) {
  g_device_ops = ops;
}

void SystemBeep() {
  // 880 Hz for 150 ms at 11025 Hz, fading out so that it ends without a click.
  constexpr uint32_t kRate = 11025;
  constexpr int kSamples = kRate * 150 / 1000;
  constexpr double kPi = 3.14159265358979323846;
  uint8_t samples[kSamples];
  for (int i = 0; i < kSamples; ++i) {
    const double fade = 1.0 - static_cast<double>(i) / kSamples;
    const double wave = std::sin(2 * kPi * 880 * i / kRate);
    samples[i] = static_cast<uint8_t>(std::lround(128 + 80 * fade * wave));
  }
  Trace("beep", "sistema");
  ToneOutputPlay(samples, kSamples, kRate, 8, 1, false);
}

namespace {

constexpr int kToneRate = 11025;
// The header the design's tone image carried: the samples fill what is left
// of one second after it.
constexpr int kToneHeaderShare = 44;

std::vector<uint8_t> g_tone_samples;

}  // namespace

void StartTone(int frequency) {
  StopTone();
  if (frequency < 1) return;
  Trace("tone", std::to_string(frequency));
  const int period = kToneRate / frequency;
  g_tone_samples.assign(kToneRate, 128);
  int start = 0;
  for (int k = 0;; ++k) {
    start = static_cast<int>(static_cast<int64_t>(k) * kToneRate / frequency);
    if (kToneHeaderShare + start > kToneRate - period) break;
    const int next = static_cast<int>(static_cast<int64_t>(k + 1) * kToneRate / frequency);
    for (int i = start; i < next; ++i)
      g_tone_samples[static_cast<size_t>(i)] = i - start < period / 2 ? 96 : 160;
  }
  // A frequency so low that no period fits leaves no sample to quieten.
  if (start == 0) {
    g_tone_samples.clear();
    return;
  }
  g_tone_samples[static_cast<size_t>(start - 1)] = 128;
  ToneOutputPlay(g_tone_samples.data(), static_cast<uint32_t>(start), kToneRate, 8, 1, true);
}

void StopTone() {
  if (g_tone_samples.empty()) return;
  ToneOutputStop();
  g_tone_samples.clear();
}

}  // namespace platform
