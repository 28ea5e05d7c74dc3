// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and memory of the diphone synthesiser (libmbrola.so loaded with
// dlopen, as the program does) beside espeak-ng saying the same sentences:
// synthesis in times real time, database load time, resident memory.
//   mbrola_speed LIBRARY DATABASE
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mbrola/mbrola.h"

namespace {

// The two engines get different halves of a sentence: espeak-ng reads `text`, while the diphone
// library is given `phonemes` already worked out, so its time holds no letter-to-sound work.
struct Sentence {
  const char* text;
  const char* phonemes;  // NAME:MS, stressed vowels longer; pitch falls along
};

// Adjacent string literals join into one, so every piece but the last must keep its closing space,
// or two phonemes would run together.
constexpr Sentence kSentences[] = {
    {"O sistema imprime o texto formatado.",
     "u:60 s:90 i:70 s:90 t:60 e~:150 m:70 6:80 i~:90 p:70 r:40 i:140 m:70 i:60 u:60 t:70 e:140 "
     "s:90 t:60 u:70 f:80 o:70 r:50 m:70 a:80 t:70 a:160 d:60 u:90"},
    {"Bom dia, como vai você?",
     "b:60 o~:150 dZ:80 i:150 6:90 _:120 k:70 o:140 m:70 u:70 v:70 a:150 j:70 v:70 o:70 s:90 "
     "e:200"},
    {"A impressora está pronta para a próxima página.",
     "a:80 i~:90 p:70 r:40 e:80 s:90 O:150 r:40 6:70 i:60 s:90 t:60 a:170 p:70 r:40 o~:150 t:60 "
     "6:80 p:70 6:70 r:40 6:70 p:70 r:40 O:150 S:90 i:70 m:70 6:70 p:70 a:150 Z:80 i:70 J:70 "
     "6:110"},
    {"Pressione enter para continuar ou esc para sair.",
     "p:70 r:40 e:70 s:90 i:60 o:150 n:70 i:70 e~:140 t:60 e:70 r:50 p:70 r:40 6:70 k:70 o~:90 "
     "tS:90 i:70 n:70 u:70 a:170 r:50 o:100 w:60 E:150 s:90 k:70 p:70 r:40 6:70 s:90 a:80 i:160 "
     "r:40"},
};

// Phoneme lines of a sentence, the pitch falling from 140 to 95 Hz.
std::vector<std::string> Lines(const char* phonemes) {
  std::vector<std::pair<std::string, int>> ph;
  for (const char* p = phonemes; *p;) {
    while (*p == ' ') ++p;
    // For "u:60 s:90" the name is what stands before the colon, "u"; atoi stops at the space and
    // gives 60, and the scan moves on to "s". Text with no colon left ends the parse.
    const char* colon = std::strchr(p, ':');
    if (!colon) break;
    std::string name(p, colon);
    int ms = std::atoi(colon + 1);
    ph.push_back({name, ms});
    p = colon + 1;
    while (*p && *p != ' ') ++p;
  }
  // The whole length is needed before the first line can be written, since each pitch depends on
  // how far into the sentence its phoneme lies.
  int total = 0;
  for (auto& x : ph) total += x.second;
  std::vector<std::string> lines = {"_ 100"};
  int t = 0;
  for (auto& [name, ms] : ph) {
    char line[96];
    // Pitch is taken at the middle of the phoneme, hence the 50 (per cent) in the line. The first
    // sentence lasts 2360 ms: its opening "u" of 60 ms gets 140 - 45 * 30 / 2360, written as 139,
    // and its closing "u" of 90 ms gets 96.
    double hz = 140 - 45.0 * (t + ms / 2.0) / total;
    std::snprintf(line, sizeof line, "%s %d 50 %.0f", name.c_str(), ms, hz);
    lines.push_back(line);
    t += ms;
  }
  lines.push_back("_ 200");
  return lines;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Resident memory in KiB, from the VmRSS line that Linux keeps for the process; 0 when the line is
// not found.
long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

long g_espeak_samples = 0;
// espeak-ng hands its sound here in pieces; only their lengths are added up, and returning 0 lets
// synthesis go on.
int Count(short*, int n, espeak_EVENT*) {
  g_espeak_samples += n;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mbrola_speed LIBRARY DATABASE\n");
    return 2;
  }
  const long rss_start = RssKb();
  void* lib = dlopen(argv[1], RTLD_NOW);
  if (!lib) {
    std::fprintf(stderr, "mbrola_speed: %s\n", dlerror());
    return 1;
  }
  auto init = reinterpret_cast<decltype(&init_MBR)>(dlsym(lib, "init_MBR"));
  auto close = reinterpret_cast<decltype(&close_MBR)>(dlsym(lib, "close_MBR"));
  auto reset = reinterpret_cast<decltype(&reset_MBR)>(dlsym(lib, "reset_MBR"));
  auto write = reinterpret_cast<decltype(&write_MBR)>(dlsym(lib, "write_MBR"));
  auto flush = reinterpret_cast<decltype(&flush_MBR)>(dlsym(lib, "flush_MBR"));
  auto read = reinterpret_cast<decltype(&read_MBR)>(dlsym(lib, "read_MBR"));
  if (!init || !close || !reset || !write || !flush || !read) return 1;

  std::vector<double> loads;
  for (int i = 0; i < 20; ++i) {
    // Closing comes before the clock starts, so only loading is timed. The database of the last
    // pass stays open for the synthesis below.
    close();
    double t0 = Now();
    if (init(argv[2]) < 0) {
      std::fprintf(stderr, "mbrola_speed: cannot load %s\n", argv[2]);
      return 1;
    }
    loads.push_back((Now() - t0) * 1000);
  }
  std::sort(loads.begin(), loads.end());
  const long rss_loaded = RssKb();

  // Every sentence, over and over, for about a minute of sound.
  short buf[16000];
  long samples = 0;
  double t0 = Now();
  for (int round = 0; round < 12; ++round) {
    for (const Sentence& s : kSentences) {
      // Clears what the sentence before left in the synthesiser, so that each one starts afresh.
      reset();
      std::vector<std::string> lines = Lines(s.phonemes);
      for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i] + "\r\n";
        write(line.data());
        // No further line will follow the last one, so the flush makes the library give out the
        // sound it still holds.
        if (i + 1 == lines.size()) flush();
        int n;
        while ((n = read(buf, 16000)) > 0) samples += n;
      }
    }
  }
  const double ours = Now() - t0;
  // Read before espeak-ng is initialised, so that its voice data does not count towards this
  // figure.
  const long rss_after = RssKb();
  close();

  espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
  espeak_SetVoiceByName("pt-br");
  espeak_SetSynthCallback(Count);
  const int espeak_rate = 22050;
  t0 = Now();
  for (int round = 0; round < 12; ++round)
    for (const Sentence& s : kSentences) {
      espeak_Synth(s.text, std::strlen(s.text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                   nullptr);
      // Waits until all the sound has been delivered, so that the time and the sample count cover
      // the whole sentence.
      espeak_Synchronize();
    }
  const double theirs = Now() - t0;
  espeak_Terminate();

  // Samples become seconds at each engine's own rate, which makes the two speeds comparable: 60 s
  // of sound made in 0.2 s is 300 times real time.
  const double sound = samples / 16000.0, espeak_sound = g_espeak_samples / double(espeak_rate);
  std::printf("database load: median %.1f ms, best %.1f ms (goal < 50 ms)\n",
              loads[loads.size() / 2], loads.front());
  std::printf(
      "resident memory: %.1f MB after load, %.1f MB after synthesis, %.1f MB before loading "
      "the library (goal < 30 MB)\n",
      rss_loaded / 1024.0, rss_after / 1024.0, rss_start / 1024.0);
  std::printf("ours:      %.1f s of sound in %.3f s = %.0f x real time (goal >= 200 x)\n", sound,
              ours, sound / ours);
  std::printf("espeak-ng: %.1f s of sound in %.3f s = %.0f x real time, same sentences\n",
              espeak_sound, theirs, espeak_sound / theirs);
  return 0;
}
