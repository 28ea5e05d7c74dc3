// SPDX-License-Identifier: GPL-3.0-or-later
// Time of the MBROLA voice's front end to turn a 1000-word Portuguese text
// into MBROLA phoneme lines: normalisation, tokens and prosody codes,
// letter-to-sound rules with stress, durations and pitch points, fillers.
// Usage: front_end_bench DATA-DIR WORD-LIST
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "ptfront/front_end.h"
#include "ptfront/normalise.h"
#include "ptfront/pronounce.h"
#include "ptfront/prosody.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: front_end_bench DATA-DIR WORD-LIST\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/portug.";
  if (!ptfront::LoadPronunciation(dir + "nrl", dir + "exc") ||
      !ptfront::LoadAbbreviations(dir + "abr") || !ptfront::LoadProsody(dir + "pro")) {
    std::fprintf(stderr, "front_end_bench: the data files in %s do not load\n", argv[1]);
    return 1;
  }
  ptfront::LoadDiphoneList(dir + "dfn");
  std::ifstream list(argv[2]);
  std::vector<std::string> all;
  for (std::string w; std::getline(list, w);)
    if (!w.empty() && w.find('\'') == std::string::npos) all.push_back(w);
  if (all.size() < 1000) {
    std::fprintf(stderr, "front_end_bench: too few words in %s\n", argv[2]);
    return 1;
  }
  // 1000 words spread over the list, a comma every 7, a full stop every 13,
  // a question every 29 and a number every 50, as in running prose.
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += all[(static_cast<size_t>(i) * 7919) % all.size()];
    if (i % 50 == 49) text += " " + std::to_string(i * 37);
    text += i % 29 == 28 ? "? " : i % 13 == 12 ? ". " : i % 7 == 6 ? ", " : " ";
  }
  const std::string cp1252 = platform::Utf8ToCp1252(text);
  std::vector<double> ms;
  size_t lines = 0;
  for (int run = 0; run < 50; ++run) {
    const auto start = std::chrono::steady_clock::now();
    lines = ptfront::TextToPhonemeLines(cp1252, 0.8, 1.0).size();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "text to phoneme lines, 1000 words (%zu bytes, %zu lines): median %.2f ms, best "
      "%.2f ms, worst %.2f ms over %zu runs (goal: under 10 ms)\n",
      cp1252.size(), lines, ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
  return 0;
}
