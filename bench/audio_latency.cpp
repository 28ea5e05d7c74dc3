// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of the WAV player on SDL's disk driver, seen from the device's
// side: every write of samples into the capture file is timed where SDL
// makes it (fwrite is interposed), so no instrument sits inside the player.
//
//   start: PlayWavImage on a closed device -> first sample written
//   stop:  a key queued while a long sound plays -> the end of the last
//          sound written (the write's time plus the length of its sound)
//
// Usage: audio_latency CAPTURE-FILE [ROUNDS]   (with SDL_AUDIODRIVER=disk)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/wav_player.h"
#include "bench/disk_capture.h"
#include "console/window.h"

namespace {

using disk_capture::Now;

constexpr uint32_t kRate = 11025;

std::atomic<int64_t> first_sound_ns{0};  // 0 until a write holds sound
std::atomic<int64_t> last_sound_end_ns{0};

void NoteWrite(const uint8_t* bytes, size_t count) {
  // The test sound is 8-bit and never 128, so silence is what SDL writes
  // while the device idles.
  size_t last = count;
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != 128) last = i;
  if (last == count) return;
  const int64_t now = Now();
  int64_t expected = 0;
  first_sound_ns.compare_exchange_strong(expected, now);
  last_sound_end_ns = now + static_cast<int64_t>(last + 1) * 1000000000 / kRate;
}

std::vector<uint8_t> Image(size_t samples) {
  std::vector<uint8_t> image(44 + samples);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const char head[] = "RIFF----WAVEfmt ";
  std::copy(head, head + 16, image.begin());
  put32(4, static_cast<uint32_t>(36 + samples));
  put32(16, 16);
  image[20] = 1, image[22] = 1;
  put32(24, kRate);
  put32(28, kRate);
  image[32] = 1, image[34] = 8;
  image[36] = 'd', image[37] = 'a', image[38] = 't', image[39] = 'a';
  put32(40, static_cast<uint32_t>(samples));
  for (size_t i = 0; i < samples; ++i) image[44 + i] = static_cast<uint8_t>(60 + (i * 5) % 120);
  return image;
}

void WaitIdle() {
  while (AudioBusy()) WaitMessage();
}

void Report(const char* what, std::vector<double> ms, double goal) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-52s min %6.2f  median %6.2f  max %6.2f ms", what, ms.front(), ms[ms.size() / 2],
              ms.back());
  if (goal > 0) std::printf("  (goal: under %.0f ms)", goal);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CAPTURE-FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const char* capture = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 30;
  if (!disk_capture::Watch(capture, NoteWrite)) return 1;

  const std::vector<uint8_t> blip = Image(kRate / 10);
  const std::vector<uint8_t> long_sound = Image(kRate * 5);
  std::vector<double> start_ms, stop_ms, idle_ms;
  for (int round = 0; round < rounds; ++round) {
    first_sound_ns = 0;
    const int64_t t0 = Now();
    PlayWavImage(blip.data());
    WaitIdle();
    if (first_sound_ns) start_ms.push_back((first_sound_ns - t0) / 1e6);

    PlayWavImage(long_sound.data());
    PauseMs(200 + 7 * (round % 10));  // keys land at different points of a period
    const int64_t key = Now();
    ConsoleCharacter('x', 0);
    WaitIdle();
    stop_ms.push_back(std::max<int64_t>(0, last_sound_end_ns - key) / 1e6);
    idle_ms.push_back((Now() - key) / 1e6);
    while (KeyAvailable()) WaitKey();
  }
  if (start_ms.empty() || stop_ms.empty()) {
    std::fprintf(stderr, "no sound reached the capture file\n");
    return 1;
  }
  Report("PlayWavImage -> first sample written to the device", start_ms, 10);
  Report("key -> end of the last sound written to the device", stop_ms, 25);
  Report("key -> player idle, device closed", idle_ms, 0);
  return 0;
}
