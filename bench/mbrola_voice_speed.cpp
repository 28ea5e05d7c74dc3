// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice's whole path, text to samples, beside espeak-ng saying
// the same sentences, sentence by sentence in interleaved pairs: the front
// end (normalisation, rules, prosody) and libmbrola.so (loaded with dlopen,
// fed line by line as the voice does, read after every line) against
// espeak_Synth. Prints the time of all sentences on each side, the ratio of
// each pair, and the delay from the text to the first sample and to the
// first half second of sound (the first block the voice plays).
//   mbrola_voice_speed LIBRARY DATABASE FRONT-END-DATA-DIR SENTENCES
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/mbrola_library.h"
#include "platform/text.h"
#include "ptfront/front_end.h"

namespace {

constexpr int kRounds = 5;
constexpr long kBlockSamples = 8000;  // the voice plays blocks of 16,000 bytes

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run {
  double total = 0, first = -1, block = -1;  // seconds from the text
  long samples = 0;
};

mbrola_library::EntryPoints g_mbrola;

Run Ours(const std::string& cp1252) {
  Run run;
  const double t0 = Now();
  const std::vector<std::string> lines = ptfront::TextToPhonemeLines(cp1252, 1.0, 1.0);
  g_mbrola.reset();
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    if (lines[i].empty() && !last) continue;
    mbrola_library::Feed(g_mbrola, lines[i], last, [&run, t0](const short*, int n) {
      if (run.first < 0) run.first = Now() - t0;
      run.samples += n;
      if (run.block < 0 && run.samples >= kBlockSamples) run.block = Now() - t0;
    });
  }
  run.total = Now() - t0;
  if (run.block < 0) run.block = run.total;
  return run;
}

Run* g_espeak_run = nullptr;
double g_espeak_start = 0;
int Collect(short*, int n, espeak_EVENT*) {
  if (n > 0 && g_espeak_run->first < 0) g_espeak_run->first = Now() - g_espeak_start;
  g_espeak_run->samples += n;
  if (g_espeak_run->block < 0 && g_espeak_run->samples >= kBlockSamples * 22050 / 16000)
    g_espeak_run->block = Now() - g_espeak_start;
  return 0;
}

Run Espeak(const std::string& utf8) {
  Run run;
  g_espeak_run = &run;
  g_espeak_start = Now();
  espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
               nullptr);
  espeak_Synchronize();
  run.total = Now() - g_espeak_start;
  if (run.block < 0) run.block = run.total;
  return run;
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void Spread(const char* what, const std::vector<double>& v, double scale, const char* unit) {
  std::printf("  %-34s median %7.2f %s, 95th %7.2f %s, worst %7.2f %s\n", what,
              Quantile(v, 0.5) * scale, unit, Quantile(v, 0.95) * scale, unit,
              Quantile(v, 1.0) * scale, unit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: mbrola_voice_speed LIBRARY DATABASE FRONT-END-DATA-DIR SENTENCES\n");
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW);
  if (!lib) {
    std::fprintf(stderr, "mbrola_voice_speed: %s\n", dlerror());
    return 1;
  }
  if (!mbrola_library::Find(lib, g_mbrola)) return 1;
  if (g_mbrola.init(argv[2]) < 0) {
    std::fprintf(stderr, "mbrola_voice_speed: cannot load %s\n", argv[2]);
    return 1;
  }
  g_mbrola.set_no_error(1);
  if (!mbrola_library::LoadFrontEnd(argv[3])) {
    std::fprintf(stderr, "mbrola_voice_speed: the front end's files in %s do not load\n", argv[3]);
    return 1;
  }
  std::ifstream in(argv[4]);
  std::vector<std::string> sentences;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) sentences.push_back(line);
  if (sentences.empty()) {
    std::fprintf(stderr, "mbrola_voice_speed: no sentences in %s\n", argv[4]);
    return 1;
  }
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0 ||
      espeak_SetVoiceByName("pt-br") != EE_OK) {
    std::fprintf(stderr, "mbrola_voice_speed: espeak-ng's pt-br voice does not start\n");
    return 1;
  }
  espeak_SetSynthCallback(Collect);

  // Each round says every sentence on both sides, the order swapped from
  // one sentence to the next; the first round only warms the caches.
  std::vector<double> ratio, our_first, their_first, our_block, their_block;
  double our_time = 0, their_time = 0;
  long our_samples = 0, their_samples = 0;
  for (int round = 0; round <= kRounds; ++round) {
    for (size_t i = 0; i < sentences.size(); ++i) {
      const std::string cp1252 = platform::Utf8ToCp1252(sentences[i]);
      Run a, b;
      if ((i + size_t(round)) % 2 == 0) {
        a = Ours(cp1252);
        b = Espeak(sentences[i]);
      } else {
        b = Espeak(sentences[i]);
        a = Ours(cp1252);
      }
      if (round == 0) continue;
      our_time += a.total;
      their_time += b.total;
      our_samples += a.samples;
      their_samples += b.samples;
      ratio.push_back(a.total / b.total);
      our_first.push_back(a.first);
      their_first.push_back(b.first);
      our_block.push_back(a.block);
      their_block.push_back(b.block);
    }
  }
  espeak_Terminate();
  const double our_sound = double(our_samples) / 16000, their_sound = double(their_samples) / 22050;
  std::printf("%zu sentences, %d rounds, in interleaved pairs\n", sentences.size(), kRounds);
  std::printf("ours (front end + libmbrola): %.1f s of sound in %.3f s = %.0f x real time\n",
              our_sound, our_time, our_sound / our_time);
  std::printf("espeak-ng (espeak_Synth):     %.1f s of sound in %.3f s = %.0f x real time\n",
              their_sound, their_time, their_sound / their_time);
  std::printf("time of the same sentence, ours / espeak-ng (goal: at most 1):\n");
  Spread("ratio", ratio, 1, "x ");
  std::printf("all sentences, ours / espeak-ng: %.2f\n", our_time / their_time);
  std::printf("from the text to the first sample (goal: ours under 10 ms):\n");
  Spread("ours", our_first, 1000, "ms");
  Spread("espeak-ng", their_first, 1000, "ms");
  std::printf("from the text to half a second of sound (the voice's first block):\n");
  Spread("ours", our_block, 1000, "ms");
  Spread("espeak-ng", their_block, 1000, "ms");
  return 0;
}
