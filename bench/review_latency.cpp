// Latency of the screen review: from the key that asks for a word (F1) to
// the first sample of that word written to SDL's disk device, with the
// built-in voice and the shipped voice data. The device's writes are timed
// where SDL makes them (fwrite is interposed), as in audio_latency.
//
// Usage: review_latency CAPTURE-FILE [ROUNDS]   (with SDL_AUDIODRIVER=disk,
// AUDIRA_DATADIR at the voice data, AUDIRA_SYSDIR at an empty folder)
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/screen.h"
#include "console/window.h"
#include "input/screen_review.h"
#include "platform/console_backend.h"
#include "platform/dirs.h"
#include "speech/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<ino_t> capture_inode{0};
std::atomic<int64_t> first_sound_ns{0};

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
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

extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* file) {
  using Real = size_t (*)(const void*, size_t, size_t, FILE*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fwrite"));
  struct stat st;
  if (capture_inode && fstat(fileno(file), &st) == 0 && st.st_ino == capture_inode) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size * count; ++i)
      if (bytes[i] != 128) {
        int64_t expected = 0;
        first_sound_ns.compare_exchange_strong(expected, Now());
        break;
      }
  }
  return real(data, size, count, file);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CAPTURE-FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const char* capture = argv[1];
  if (argc > 2) g_rounds = std::atoi(argv[2]);
  setenv("SDL_DISKAUDIOFILE", capture, 1);
  if (FILE* f = std::fopen(capture, "wb")) std::fclose(f);
  struct stat st;
  if (stat(capture, &st) != 0) return 1;
  capture_inode = st.st_ino;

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
