// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice's melody measured on its sound: sentences of three kinds
// (statements, questions that open with a question word, questions to be
// answered yes or no) through the front end and libmbrola.so, the pitch
// tracked by autocorrelation. Prints for each kind the change of pitch over
// the last 300 ms of voiced sound, in semitones (goals: statements and
// question-word questions fall, yes/no questions rise), and the pitch at
// the end against the pitch at the last stressed syllable's target (goal
// for yes/no questions: no climb after it, at most +0.5).
//   mbrola_melody LIBRARY DATABASE FRONT-END-DATA-DIR
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/mbrola_library.h"
#include "platform/text.h"
#include "ptfront/front_end.h"

namespace {

constexpr int kRate = 16000;

struct Kind {
  const char* name;
  std::vector<const char*> sentences;
};

const Kind kKinds[] = {
    {"statements",
     {"A casa nova fica perto do mar.", "O professor encontrou um livro antigo.",
      "A impressora está pronta para a próxima página.", "Ele chegou ontem à noite.",
      "Precisamos de papel, tinta e canetas.", "O texto está pronto agora."}},
    {"question-word questions",
     {"Onde fica a casa nova?", "Quando começa a reunião de amanhã?",
      "Como se escreve essa palavra?", "Por que a impressora parou de novo?",
      "Quem chegou primeiro à festa?", "O que aconteceu com o computador agora?"}},
    {"yes/no questions",
     {"A casa nova fica perto do mar?", "O professor encontrou um livro antigo?",
      "A impressora está pronta para a próxima página?", "Ele chegou ontem à noite?",
      "Você quer um café?", "O texto está pronto agora?"}},
};

mbrola_library::EntryPoints g;

// The sound of a sentence, and the time of the last stressed target: the
// pitch point a word's stressed phoneme carries (at 80 % of it, or at 30 %
// when it ends its word and carries the last target too).
std::vector<short> Speak(const char* utf8, double& stressed_at) {
  const std::vector<std::string> lines =
      ptfront::TextToPhonemeLines(platform::Utf8ToCp1252(utf8), 1.0, 1.0);
  std::vector<short> out;
  g.reset();
  double t = 0;
  stressed_at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    if (lines[i].empty() && !last) continue;
    if (!lines[i].empty() && lines[i][0] != ';') {
      char name[16];
      int ms = 0, p1 = -1, f1 = 0, p2 = -1, f2 = 0;
      const int got =
          std::sscanf(lines[i].c_str(), "%15s %d %d %d %d %d", name, &ms, &p1, &f1, &p2, &f2);
      if (got >= 4 && (p1 == 80 || (got == 6 && p1 == 30 && p2 == 100)))
        stressed_at = t + ms * p1 / 100000.0;
      t += ms / 1000.0;
    }
    mbrola_library::Feed(g, lines[i], last, [&out](const short* samples, int n) {
      out.insert(out.end(), samples, samples + n);
    });
  }
  return out;
}

// Pitch of 30 ms frames every 10 ms; voiced frames only, as (time, Hz).
std::vector<std::pair<double, double>> Track(const std::vector<short>& s) {
  const int frame = kRate * 30 / 1000, hop = kRate / 100;
  std::vector<std::pair<double, double>> voiced;
  for (size_t start = 0; start + size_t(frame) < s.size(); start += size_t(hop)) {
    double energy = 0;
    for (int i = 0; i < frame; ++i) energy += double(s[start + size_t(i)]) * s[start + size_t(i)];
    if (energy / frame < 2e5) continue;
    double best = 0;
    int best_lag = 0;
    for (int lag = kRate / 400; lag <= kRate / 70; ++lag) {
      double c = 0;
      for (int i = 0; i + lag < frame; ++i)
        c += double(s[start + size_t(i)]) * s[start + size_t(i + lag)];
      if (c > best) best = c, best_lag = lag;
    }
    if (best > 0.3 * energy && best_lag)
      voiced.push_back({double(start) / kRate, double(kRate) / best_lag});
  }
  return voiced;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median pitch of the voiced frames from `from` to `to` seconds.
double Between(const std::vector<std::pair<double, double>>& t, double from, double to) {
  std::vector<double> v;
  for (const auto& [time, hz] : t)
    if (time >= from && time <= to) v.push_back(hz);
  return Median(v);
}

double Semitones(double a, double b) {
  return a > 0 && b > 0 ? 12 * std::log2(b / a) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mbrola_melody LIBRARY DATABASE FRONT-END-DATA-DIR\n");
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW);
  if (!lib) {
    std::fprintf(stderr, "mbrola_melody: %s\n", dlerror());
    return 1;
  }
  if (!mbrola_library::Find(lib, g) || g.init(argv[2]) < 0) {
    std::fprintf(stderr, "mbrola_melody: cannot load %s with %s\n", argv[2], argv[1]);
    return 1;
  }
  if (!mbrola_library::LoadFrontEnd(argv[3])) {
    std::fprintf(stderr, "mbrola_melody: the front end's files in %s do not load\n", argv[3]);
    return 1;
  }
  for (const Kind& kind : kKinds) {
    std::vector<double> last300, climb;
    std::printf("%s:\n", kind.name);
    for (const char* sentence : kind.sentences) {
      double stressed_at;
      const auto track = Track(Speak(sentence, stressed_at));
      if (track.size() < 30) {
        std::printf("  %s: too little voiced sound\n", sentence);
        continue;
      }
      // The frames start 15 ms before their centre.
      const double end = track.back().first + 0.015;
      const double at_end = Between(track, end - 0.06, end);
      const double change = Semitones(Between(track, end - 0.33, end - 0.27), at_end);
      const double after = Semitones(Between(track, stressed_at - 0.04, stressed_at), at_end);
      last300.push_back(change);
      climb.push_back(after);
      std::printf("  %s: last 300 ms %+.1f st; end against the last stressed target %+.1f st\n",
                  sentence, change, after);
    }
    std::printf("  median: last 300 ms %+.1f semitones; after the last stressed target %+.1f\n",
                Median(last300), Median(climb));
  }
  return 0;
}
