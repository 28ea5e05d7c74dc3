// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV player: format changes, the four rotating buffers, files read in
// pieces, and the stop on a waiting key.
#include "audio/wav_player.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/screen.h"
#include "console/window.h"
#include "platform/sound.h"

namespace {

/*
 * Buffers go to the device in turn, 1, 2, 3, 4, 1, ..., and come back in the
 * same order through the buffer-done notice, which the device's thread posts
 * to the console and the console hands to BufferDone on the UI thread. So
 * InFlight and the buffers are touched on the UI thread only, and the buffer
 * after LastIndex is always the one that has been free the longest.
 */

constexpr int kBufferCount = 4;

struct BufferPair {
  std::array<uint8_t, kWavPieceMax> data;
  platform::SoundBuffer header;
};

BufferPair buffers[kBufferCount];
uint8_t read_buffer[kWavPieceMax];
// PeriodCut shortens a copy, so that an image played twice stays intact.
uint8_t cut_buffer[kWavPieceMax];
int last_index = 0;
int in_flight = 0;
WavFormat current;

uint32_t cuts = 0;
void (*buffer_done_hook)() = nullptr;
PlaybackCapture capture{};

bool stop_on_key = true;
bool rate_boost = false;
bool period_cut = false;

struct UnprepareText {
  int code;
  const char* text;
};
constexpr UnprepareText kUnprepareTexts[] = {
    {5, "Specified device handle is invalid."},
    {6, "No device driver is present."},
    {7, "Unable to allocate or lock memory."},
    {33, "The data block pointed to by the pwh parameter is still in queue"},
};

bool KeyStops() {
  return stop_on_key && KeyAvailable();
}

// On the device's thread.
void PostBufferDone(uintptr_t device, uintptr_t header) {
  PostConsoleMessage(ConsoleMessage::kWaveDone, device, header);
}

void BufferDone(uintptr_t, uintptr_t header) {
  if (!header) return;
  // The message queue carries the buffer's address as its second word.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the queue's words are integers by design.
  auto* finished = reinterpret_cast<platform::SoundBuffer*>(header);
  bool ours = std::any_of(std::begin(buffers), std::end(buffers),
                          [&](const BufferPair& b) { return &b.header == finished; });
  if (!ours) return;
  int result = platform::SoundUnprepare(finished);
  if (result != platform::kSoundOk) {
    for (const UnprepareText& t : kUnprepareTexts)
      if (t.code == result) StdOutWrite(t.text);
    StdInReadLine();
  }
  if (in_flight > 0) --in_flight;
  if (buffer_done_hook) buffer_done_hook();
}

int OpenDevice() {
  if (platform::SoundIsOpen()) return platform::kSoundOk;
  SetWaveDoneHandler(BufferDone);
  int result = platform::SoundOpen(current.rate, current.bits, current.channels, PostBufferDone);
  for (int attempt = 1; result == platform::kSoundAllocated && attempt < 100; ++attempt) {
    PauseMs(100);
    result = platform::SoundOpen(current.rate, current.bits, current.channels, PostBufferDone);
  }
  return result;
}

int OpenFormat(uint32_t rate, int bits, int channels) {
  if (rate != current.rate || bits != current.bits || channels != current.channels) {
    // Each notice or key wakes the wait; AudioBusy closes the device once
    // the earlier sound has come back.
    while (AudioBusy()) WaitMessage();
  }
  current = {rate, bits, channels};
  return OpenDevice();
}

bool QueueBuffer(const uint8_t* data, uint32_t n) {
  for (int wait = 0; in_flight >= kBufferCount && wait < 40; ++wait) {
    PumpMessages();
    PauseMs(50);
  }
  if (in_flight >= kBufferCount) return false;
  ++in_flight;
  int index = last_index % kBufferCount + 1;
  last_index = index;
  BufferPair& pair = buffers[index - 1];
  std::memcpy(pair.data.data(), data, n);
  const uint8_t silence = current.bits == 8 ? 128 : 0;
  if (n < 256) std::memset(pair.data.data() + n, silence, 256 - n);
  // The last byte of 8-bit mono is silenced so that a piece cut short ends
  // quietly instead of with a click.
  if (current.bits == 8 && current.channels == 1 && n != 0 && n != kWavPieceMax)
    pair.data[n - 1] = 128;
  pair.header = {};
  pair.header.data = pair.data.data();
  pair.header.length = std::max<uint32_t>(n, 256);
  pair.header.user = static_cast<uintptr_t>(index);
  if (platform::SoundPrepare(&pair.header) != platform::kSoundOk) {
    --in_flight;
    return false;
  }
  if (platform::SoundWrite(&pair.header) != platform::kSoundOk) {
    platform::SoundUnprepare(&pair.header);
    --in_flight;
    return false;
  }
  return true;
}

// What the device would get, with the same rate boost and period cut.
int CapturePcm(const uint8_t* samples, uint32_t length, uint32_t rate, int bits, int channels) {
  while (length > 0 && !KeyStops()) {
    uint32_t piece = std::min(length, kWavPieceMax);
    WavFormat format{rate, bits, channels};
    if (period_cut && channels == 1) {
      std::memcpy(cut_buffer, samples, piece);
      uint32_t n = CutPitchPeriods(cut_buffer, piece, bits, rate);
      format.bits = 8;
      capture.samples(cut_buffer, n, format);
    } else {
      capture.samples(samples, piece, format);
    }
    samples += piece;
    length -= piece;
  }
  return 0;
}

// The format the device plays a piece in, after RateBoost and PeriodCut.
WavFormat PlayedFormat(uint32_t rate, int bits, int channels) {
  if (rate_boost) rate = static_cast<uint32_t>(static_cast<uint64_t>(rate) * 3 / 2);
  if (period_cut && channels == 1 && bits == 16) return {rate, 8, 1};
  return {rate, bits, channels};
}

}  // namespace

void SetPlaybackCapture(const PlaybackCapture& c) {
  capture = c;
}

bool CapturePause(int milliseconds) {
  if (!capture.pause) return false;
  capture.pause(milliseconds);
  return true;
}

int PlayPcm(const uint8_t* samples, uint32_t length, uint32_t rate, int bits, int channels) {
  const WavFormat played = PlayedFormat(rate, bits, channels);
  rate = played.rate;
  if (capture.samples) return CapturePcm(samples, length, rate, bits, channels);
  int result = OpenFormat(played.rate, played.bits, played.channels);
  if (result != platform::kSoundOk) return result;
  while (length > 0) {
    while (in_flight >= kBufferCount) {
      if (KeyStops()) {
        StopPlayback();
        return 0;
      }
      PauseMs(10);
    }
    if (KeyStops()) {
      StopPlayback();
      return 0;
    }
    uint32_t piece = std::min(length, kWavPieceMax);
    const uint8_t* data = samples;
    uint32_t n = piece;
    if (period_cut && channels == 1) {
      std::memcpy(cut_buffer, samples, piece);
      n = CutPitchPeriods(cut_buffer, piece, bits, rate);
      data = cut_buffer;
    }
    QueueBuffer(data, n);
    samples += piece;
    length -= piece;
  }
  return 0;
}

int PlayWavFile(const std::string& path) {
  if (KeyStops()) return 0;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return -1;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  WavFile reader = WavFileAt(file);

  int result = -1;
  WavFormat format;
  uint32_t data_size = 0;
  if (ReadWavHeader(FileSource(reader), format, data_size)) {
    result = 0;
    uint32_t remaining = data_size;
    while (remaining > 0) {
      result = -1;
      uint32_t piece = NextPieceSize(remaining);
      remaining -= piece;
      size_t got = std::fread(read_buffer, 1, piece, file);
      if (got == 0) break;
      result = PlayPcm(read_buffer, static_cast<uint32_t>(got), format.rate, format.bits,
                       format.channels);
      if (result != 0 || KeyStops()) break;
    }
  }
  std::fclose(file);
  while (AudioBusy()) WaitMessage();
  return result;
}

void PlayWavImage(const uint8_t* image, size_t size) {
  if (!image) return;
  WavMemory memory{image, size, 0};
  WavFormat format;
  uint32_t data_size = 0;
  if (!ReadWavHeader(MemorySource(memory), format, data_size)) return;
  if (size != kUnboundedImage)
    data_size = static_cast<uint32_t>(std::min<uint64_t>(data_size, size - memory.offset));
  PlayPcm(image + memory.offset, data_size, format.rate, format.bits, format.channels);
}

bool AudioBusy() {
  PumpMessages();
  if (KeyStops() || in_flight == 0) StopPlayback();
  return in_flight != 0;
}

void StopPlayback() {
  if (!platform::SoundIsOpen()) return;
  if (in_flight != 0) {
    ++cuts;
    platform::SoundReset();
  }
  PumpMessages();
  platform::SoundClose();
  PumpMessages();
}

int PcmQueueRoom(uint32_t rate, int bits, int channels) {
  if (in_flight == 0) return kBufferCount;
  const WavFormat played = PlayedFormat(rate, bits, channels);
  const bool same = played.rate == current.rate && played.bits == current.bits &&
                    played.channels == current.channels;
  return same ? kBufferCount - in_flight : 0;
}

uint32_t PlaybackCuts() {
  return cuts;
}

void SetBufferDoneHook(void (*hook)()) {
  buffer_done_hook = hook;
}

bool StopOnKey() {
  return stop_on_key;
}
void SetStopOnKey(bool on) {
  stop_on_key = on;
}
bool RateBoost() {
  return rate_boost;
}
void SetRateBoost(bool on) {
  rate_boost = on;
}
bool PeriodCut() {
  return period_cut;
}
void SetPeriodCut(bool on) {
  period_cut = on;
}
