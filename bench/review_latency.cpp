// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of the screen review: from the key that asks for a word (F1) to
// the first sample of that word written to SDL's disk device, with the
// built-in voice and the shipped voice data. The device's writes are timed
// where SDL makes them (fwrite is interposed), as in audio_latency.
//
// Usage: review_latency CAPTURE-FILE [ROUNDS]   (with SDL_AUDIODRIVER=disk,
// AUDIRA_DATADIR at the voice data, AUDIRA_SYSDIR at an empty folder)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/disk_capture.h"
#include "console/screen.h"
#include "console/window.h"
#include "input/screen_review.h"
#include "platform/console_backend.h"
#include "platform/dirs.h"
#include "speech/settings.h"

namespace {

using disk_capture::Now;

std::atomic<int64_t> first_sound_ns{0};

// The first write that holds anything but silence is the word's start.
void NoteWrite(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != 128) {
      int64_t expected = 0;
      first_sound_ns.compare_exchange_strong(expected, Now());
      return;
    }
}

int g_rounds = 30;
int g_round = -1;
int64_t g_key_ns = 0;
std::vector<double> g_ms;

// Called whenever the review waits for a key: the word of the last round
// has been said; note when its first sample came and ask for the next.
void NextKey() {
  if (g_round >= 0 && first_sound_ns) g_ms.push_back((first_sound_ns - g_key_ns) / 1e6);
  if (++g_round == g_rounds) {
    ConsoleCharacter(27, 0);
    return;
  }
  first_sound_ns = 0;
  ConsoleKeyDown(platform::kVkHome, 0);
  g_key_ns = Now();
  ConsoleKeyDown(platform::kVkF1, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CAPTURE-FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const char* capture = argv[1];
  if (argc > 2) g_rounds = std::atoi(argv[2]);
  if (!disk_capture::Watch(capture, NoteWrite)) return 1;

  platform::EnsureSystemDirectory();
  SetVoiceChoice({VoiceChoice::kBuiltIn, 4});
  if (StartSpeech(0, "") != 0) {
    std::fprintf(stderr, "the built-in voice did not start\n");
    return 1;
  }
  ClearScreen();
  const char line[] = "impressora formatada";
  ConsoleWrite(line, std::strlen(line));
  MoveCursor(1, 1);
  SetKeyWaitHook(NextKey);
  ScreenReview();
  SpeechStop();
  if (g_ms.empty()) {
    std::fprintf(stderr, "no sound reached the capture file\n");
    return 1;
  }
  std::sort(g_ms.begin(), g_ms.end());
  std::printf(
      "review F1 -> first sample of the word  min %6.2f  median %6.2f  max %6.2f ms"
      "  (goal: under 15 ms)\n",
      g_ms.front(), g_ms[g_ms.size() / 2], g_ms.back());
  return 0;
}
