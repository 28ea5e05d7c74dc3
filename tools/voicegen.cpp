// SPDX-License-Identifier: GPL-3.0-or-later
// voicegen: makes the built-in synthesiser's sound data from espeak-ng's
// Brazilian Portuguese voice. Every sound unit of the inventory is rendered
// from phoneme input, cut at the phoneme boundaries the library reports,
// levelled and written to a diphone database (.IND index, .DIF samples); the
// letter sounds, number words and "_" messages are rendered from text; the
// dialling tones are pure tone pairs. Everything is 11025 Hz, 8-bit mono.
//
//   voicegen --difones DIR --letras DIR
#include <espeak-ng/speak_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ptfront/number_words.h"
#include "speech/recorded_words.h"

namespace {

constexpr int kNativeRate = 22050;
constexpr int kRate = 11025;

struct PhonemeEvent {
  int sample;
  std::string name;
};

struct Rendering {
  std::vector<int16_t> pcm;
  std::vector<PhonemeEvent> phonemes;  // pauses left out
  int end = 0;                         // where the last phoneme ends
};

Rendering* g_target = nullptr;

int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav && count > 0) g_target->pcm.insert(g_target->pcm.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_PHONEME) continue;
    char name[9] = {};
    std::memcpy(name, e->id.string, 8);
    // ";" only marks how the library links two phonemes.
    if (name[0] == ';') continue;
    if (name[0] == '_') {
      // A pause after a phoneme marks where that phoneme ends.
      if (!g_target->phonemes.empty() && g_target->end == 0) g_target->end = e->sample;
      continue;
    }
    g_target->end = 0;
    g_target->phonemes.push_back({e->sample, name});
  }
  return 0;
}

bool Render(const std::string& input, bool phonemes, Rendering& out) {
  out = Rendering{};
  g_target = &out;
  std::string text = phonemes ? "[[" + input + "]]" : input;
  unsigned flags = espeakCHARS_UTF8 | (phonemes ? espeakPHONEMES : 0);
  espeak_ERROR err =
      espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
  espeak_Synchronize();
  if (out.end == 0) out.end = static_cast<int>(out.pcm.size());
  return err == EE_OK && !out.pcm.empty();
}

// A windowed-sinc low-pass just below 5.5 kHz, then every second sample: the
// library's 22050 Hz become exactly 11025 Hz without aliasing.
std::vector<float> Decimate(const std::vector<int16_t>& pcm, int from, int to) {
  static const std::vector<float> taps = [] {
    constexpr int kTaps = 63;
    constexpr double kCut = 5000.0 / kNativeRate;
    std::vector<float> t(kTaps);
    double sum = 0;
    for (int i = 0; i < kTaps; ++i) {
      double x = i - (kTaps - 1) / 2.0;
      double sinc = x == 0 ? 2 * kCut : std::sin(2 * M_PI * kCut * x) / (M_PI * x);
      double window = 0.42 - 0.5 * std::cos(2 * M_PI * i / (kTaps - 1)) +
                      0.08 * std::cos(4 * M_PI * i / (kTaps - 1));
      t[i] = static_cast<float>(sinc * window);
      sum += t[i];
    }
    for (float& v : t) v = static_cast<float>(v / sum);
    return t;
  }();
  const int half = static_cast<int>(taps.size()) / 2;
  std::vector<float> out;
  for (int i = from & ~1; i < to; i += 2) {
    double acc = 0;
    for (size_t k = 0; k < taps.size(); ++k) {
      int j = i + static_cast<int>(k) - half;
      if (j >= 0 && j < static_cast<int>(pcm.size())) acc += taps[k] * pcm[j];
    }
    out.push_back(static_cast<float>(acc));
  }
  return out;
}

// Loudness of the voiced part of a rendering, so that every unit can be
// brought to one level whatever the library gave it.
double VoicedRms(const std::vector<int16_t>& pcm) {
  constexpr int kFrame = 220;
  std::vector<double> frames;
  for (size_t i = 0; i + kFrame <= pcm.size(); i += kFrame) {
    double e = 0;
    for (int k = 0; k < kFrame; ++k) e += double(pcm[i + k]) * pcm[i + k];
    frames.push_back(e / kFrame);
  }
  if (frames.empty()) return 0;
  double peak = *std::max_element(frames.begin(), frames.end());
  double sum = 0;
  int n = 0;
  for (double e : frames) {
    if (e > peak * 0.1) {
      sum += e;
      ++n;
    }
  }
  return n ? std::sqrt(sum / n) : 0;
}

constexpr double kTargetRms = 5200.0;

std::vector<uint8_t> ToBytes(std::vector<float> s, double gain, int fade) {
  int n = static_cast<int>(s.size());
  fade = std::min(fade, n / 2);
  for (int i = 0; i < fade; ++i) {
    float w = float(i) / fade;
    s[i] *= w;
    s[n - 1 - i] *= w;
  }
  std::vector<uint8_t> out(n);
  for (int i = 0; i < n; ++i) {
    double v = 128.0 + s[i] * gain / 256.0;
    out[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 1L, 255L));
  }
  return out;
}

// --- the unit inventory --------------------------------------------------

// Our phonetic symbols and the library's phonemes for them.
struct Symbol {
  const char* ours;
  const char* espeak;
};

constexpr Symbol kOnsets[] = {
    {"", ""},   {"p", "p"},  {"b", "b"},    {"t", "t"},   {"d", "d"},   {"k", "k"},
    {"g", "g"}, {"f", "f"},  {"v", "v"},    {"s", "s"},   {"z", "z"},   {"x", "S"},
    {"j", "Z"}, {"m", "m"},  {"n", "n"},    {"nh", "n^"}, {"l", "l"},   {"lh", "L"},
    {"r", "*"}, {"rr", "x"}, {"tch", "tS"}, {"dj", "dZ"}, {"kw", "kw"}, {"gw", "gw"},
};

// Vowels with their marks as SpeakGroup sees them: "^" closed, "~" nasal.
constexpr Symbol kNuclei[] = {
    {"a", "a"},   {"e", "E"},   {"i", "i"},   {"o", "O"},   {"u", "u"},
    {"a^", "&"},  {"e^", "e"},  {"i^", "i"},  {"o^", "o"},  {"u^", "u"},
    {"a~", "&~"}, {"e~", "e~"}, {"i~", "i~"}, {"o~", "o~"}, {"u~", "u~"},
};

// Falling diphthongs, written as SpeakGroup receives them (vowel, semivowel,
// mark).
constexpr Symbol kDiphthongs[] = {
    {"ay", "aI"},   {"aw", "aU"},   {"ey", "EI"},   {"ew", "EU"},   {"iw", "iU"},   {"oy", "OI"},
    {"ow", "OU"},   {"uy", "uI"},   {"uw", "uw"},   {"iy", "ij"},   {"ay^", "&I"},  {"aw^", "&U"},
    {"ey^", "eI"},  {"ew^", "eU"},  {"iw^", "iU"},  {"oy^", "oI"},  {"ow^", "oU"},  {"uy^", "uI"},
    {"uw^", "uw"},  {"iy^", "ij"},  {"ay~", "&~I"}, {"aw~", "&U~"}, {"ey~", "e~I"}, {"ew~", "e~U"},
    {"iw~", "i~w"}, {"oy~", "o~I"}, {"ow~", "o~U"}, {"uy~", "u~I"}, {"uw~", "u~U"}, {"iy~", "i~j"},
};

enum class Cut {
  kWhole,       // every phoneme rendered
  kBeforeLast,  // the first phoneme alone (a consonant before its r or vowel)
  kAfterFirst,  // all but the first phoneme (a coda after its vowel)
  kLaterStart,  // a diphthong that follows its vowel: from a quarter in
};

struct UnitPlan {
  std::string name;  // as in the index: upper case, "$" first
  std::string espeak;
  Cut cut;
  double boost = 1.0;  // on top of the levelling
};

// The name SpeakGroup asks for: marks become CIRC and TIL.
std::string UnitName(const std::string& group) {
  std::string name = "$";
  for (char c : group) {
    if (c == '^')
      name += "CIRC";
    else if (c == '~')
      name += "TIL";
    else
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

std::vector<UnitPlan> Inventory() {
  std::vector<UnitPlan> plan;
  auto add = [&plan](const std::string& group, const std::string& espeak, Cut cut,
                     double boost = 1.0) {
    std::string name = UnitName(group);
    if (name.size() <= 8) plan.push_back({name, espeak, cut, boost});
  };

  for (const Symbol& onset : kOnsets) {
    for (const Symbol& v : kNuclei)
      add(std::string(onset.ours) + v.ours, std::string(onset.espeak) + "'" + v.espeak,
          Cut::kWhole);
  }
  // A stop or f or v with the r or l after it and the vowel, as one unit: a
  // stop's burst goes into the liquid as the mouth makes it, and the unit
  // joins the sound before it at its closure.
  for (const char* c : {"p", "b", "t", "d", "k", "g", "f", "v"}) {
    const Symbol* s = std::find_if(std::begin(kOnsets), std::end(kOnsets),
                                   [c](const Symbol& o) { return std::strcmp(o.ours, c) == 0; });
    for (const Symbol& liquid : {Symbol{"r", "*"}, Symbol{"l", "l"}})
      for (const Symbol& v : kNuclei)
        add(std::string(c) + liquid.ours + v.ours,
            std::string(s->espeak) + liquid.espeak + "'" + v.espeak, Cut::kWhole);
  }
  // Consonants alone: the first of a cluster is cut from before its r, the
  // others from after a vowel, where they close a syllable.
  for (const char* c : {"p", "b", "t", "d", "k", "g", "f", "v"}) {
    const Symbol* s = std::find_if(std::begin(kOnsets), std::end(kOnsets),
                                   [c](const Symbol& o) { return std::strcmp(o.ours, c) == 0; });
    add(c, std::string(s->espeak) + "*'a", Cut::kBeforeLast);
  }
  // A fricative that closes a syllable (the plural s above all) would be
  // lost in 8-bit quantisation at the level it has after a vowel.
  add("s", "'as", Cut::kAfterFirst, 1.8);
  add("z", "'az", Cut::kAfterFirst, 1.5);
  add("x", "'aS", Cut::kAfterFirst, 1.5);
  add("j", "'aZ", Cut::kAfterFirst, 1.5);
  add("r", "'ar", Cut::kAfterFirst);
  add("rr", "'ax", Cut::kAfterFirst);
  add("l", "l'a", Cut::kBeforeLast);
  add("m", "m'a", Cut::kBeforeLast);
  add("n", "n'a", Cut::kBeforeLast);
  add("nh", "n^'a", Cut::kBeforeLast);
  add("lh", "L'a", Cut::kBeforeLast);
  add("tch", "tS'i", Cut::kBeforeLast);
  add("dj", "dZ'i", Cut::kBeforeLast);
  add("nn", "'&N", Cut::kAfterFirst);
  // A vowel that begins a word and the consonant closing its syllable, as
  // in "ar" or "es": too short a token to be split.
  constexpr Symbol kOpenVowels[] = {{"a", "a"}, {"e", "E"}, {"i", "i"}, {"o", "O"}, {"u", "u"}};
  constexpr Symbol kCodas[] = {{"r", "r"}, {"s", "s"}, {"z", "z"}, {"x", "S"},
                               {"j", "Z"}, {"k", "k"}, {"p", "p"}, {"t", "t"},
                               {"d", "d"}, {"b", "b"}, {"g", "g"}, {"f", "f"},
                               {"v", "v"}, {"m", "m"}, {"n", "n"}, {"l", "l"}};
  for (const Symbol& v : kOpenVowels)
    for (const Symbol& c : kCodas)
      add(std::string(v.ours) + c.ours, std::string("'") + v.espeak + c.espeak, Cut::kWhole);
  for (const Symbol& d : kDiphthongs) add(d.ours, std::string("'") + d.espeak, Cut::kLaterStart);
  std::sort(plan.begin(), plan.end(),
            [](const UnitPlan& a, const UnitPlan& b) { return a.name < b.name; });
  plan.erase(std::unique(plan.begin(), plan.end(),
                         [](const UnitPlan& a, const UnitPlan& b) { return a.name == b.name; }),
             plan.end());
  return plan;
}

// The library drops an unknown symbol and everything after it without a
// word, so each rendering is checked against the phonemes that were asked.
bool RenderedAsAsked(const UnitPlan& unit, const Rendering& r) {
  std::string asked, got;
  for (char c : unit.espeak)
    if (c != '\'') asked += c;
  for (const PhonemeEvent& p : r.phonemes) got += p.name;
  return asked == got;
}

// Units are cut where the wave crosses zero going up, so that a unit ends
// just below the line and the next one starts on it: consecutive units meet
// at the same phase, with no step and no fade between them. A unit starts
// at the first such crossing after its boundary and ends before the last
// one ahead of its end.
constexpr int kCrossingSearch = 165;  // 15 ms, longer than a pitch period
int CrossingAfter(const std::vector<float>& s, int at, int limit) {
  for (int i = std::max(at, 1); i < std::min(limit, static_cast<int>(s.size())); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) return i;
  return at;
}
int CrossingBefore(const std::vector<float>& s, int at, int limit) {
  for (int i = std::min(at, static_cast<int>(s.size()) - 1); i > std::max(limit, 0); --i)
    if (s[i - 1] < 0 && s[i] >= 0) return i;
  return at;
}

// Energy of 10 ms at `at` (forward) of the 11025 Hz signal.
double FrameEnergy(const std::vector<float>& s, int at) {
  constexpr int kFrame = 110;
  double e = 0;
  for (int i = std::max(at, 0); i < std::min(at + kFrame, static_cast<int>(s.size())); ++i)
    e += double(s[i]) * s[i];
  return e / kFrame + 1.0;
}

// A unit rendered alone fades in after the pause before it and out before
// the pause after it; inside a word nothing pauses, so the ramps are left
// out: the ends move inwards, up to kMaxTrim, while the outermost 10 ms is
// more than 1.5 dB quieter than the 10 ms next to it.
constexpr int kMaxTrim = 440;    // 40 ms
constexpr double kRamp = 1.413;  // 1.5 dB in energy
int TrimmedStart(const std::vector<float>& s, int begin, int end) {
  for (int k = 0; k < kMaxTrim && begin + 330 < end; k += 11, begin += 11)
    if (FrameEnergy(s, begin) * kRamp >= FrameEnergy(s, begin + 110)) break;
  return begin;
}
int TrimmedEnd(const std::vector<float>& s, int begin, int end) {
  for (int k = 0; k < kMaxTrim && end - 330 > begin; k += 11, end -= 11)
    if (FrameEnergy(s, end - 110) * kRamp >= FrameEnergy(s, end - 220)) break;
  return end;
}

// A stop at the start of a unit is heard after its closure, which the
// library, starting from a pause, barely makes; the unit gets one.
constexpr int kClosure = 276;  // 25 ms
constexpr int kBurst = 220;    // 10 ms at the library's rate
bool StartsWithStop(const std::string& espeak) {
  std::string e = espeak[0] == '\'' ? espeak.substr(1) : espeak;
  return !e.empty() && std::strchr("pbtdkg", e[0]) != nullptr;
}

// The vowels of a unit, and an r that closes a syllable, are levelled: past
// its first 15 ms, where it moves from the consonant before it, a vowel is
// held at its median loudness by a gain that follows its 20 ms envelope
// (within 4.4 dB either way), so that wherever the unit ends, or is
// shortened, it meets the next unit at the level it kept.
void LevelVowels(std::vector<float>& s, const Rendering& r) {
  constexpr int kHalf = 110, kOnset = 165;
  const int n = static_cast<int>(s.size());
  std::vector<double> sum(n + 1, 0.0);
  for (int i = 0; i < n; ++i) sum[i + 1] = sum[i] + double(s[i]) * s[i];
  auto envelope = [&](int i) {
    int a = std::max(0, i - kHalf), b = std::min(n, i + kHalf);
    return std::sqrt((sum[b] - sum[a]) / std::max(1, b - a));
  };
  for (size_t p = 0; p < r.phonemes.size(); ++p) {
    const char first = r.phonemes[p].name[0];
    const bool vowel = std::strchr("aeiouEO&", first) != nullptr;
    if (!vowel && first != 'r') continue;
    const int start = std::clamp(r.phonemes[p].sample / 2, 0, n);
    const int a = std::min(start + (p && vowel ? kOnset : 0), n);
    const int b =
        std::clamp(p + 1 < r.phonemes.size() ? r.phonemes[p + 1].sample / 2 : r.end / 2, a, n);
    if (b - a < 2 * kHalf) continue;
    std::vector<double> levels;
    for (int i = a; i < b; i += 11) levels.push_back(envelope(i));
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    const double target = levels[levels.size() / 2];
    if (target < 300) continue;
    std::vector<double> gain(b - a);
    for (int i = a; i < b; ++i)
      gain[i - a] = std::clamp(target / std::max(envelope(i), 1.0), 0.6, 1.66);
    // Into the levelled stretch over 5 ms, so that no step is made.
    for (int i = a; i < b; ++i) {
      const double w = std::min(1.0, (i - a) / 55.0);
      s[i] = static_cast<float>(s[i] * (1 - w + w * gain[i - a]));
    }
  }
}

std::vector<uint8_t> CutUnit(const UnitPlan& unit, const Rendering& r) {
  const auto& ph = r.phonemes;
  int from = ph.front().sample, to = r.end;
  int first_end = ph.size() > 1 ? ph[1].sample : r.end;
  switch (unit.cut) {
    case Cut::kWhole:
      break;
    case Cut::kBeforeLast:
      // A stop's burst comes as the next phoneme begins.
      to = StartsWithStop(unit.espeak) ? std::min(first_end + kBurst, r.end) : first_end;
      break;
    case Cut::kAfterFirst:
      from = first_end;
      break;
    case Cut::kLaterStart:
      from += (first_end - from) / 3;
      break;
  }
  double rms = VoicedRms(r.pcm);
  double gain = rms > 0 ? std::clamp(kTargetRms / rms, 0.3, 6.0) : 1.0;
  std::vector<float> all = Decimate(r.pcm, 0, static_cast<int>(r.pcm.size()));
  LevelVowels(all, r);
  int begin = from / 2, end = std::min(to / 2, static_cast<int>(all.size()));
  // A lone stop before r is rendered after a vowel-less start whose closure
  // the library does make long; it needs none added.
  const bool stop = unit.cut == Cut::kWhole && StartsWithStop(unit.espeak);
  if (!stop) begin = TrimmedStart(all, begin, end);
  end = TrimmedEnd(all, begin, end);
  // Near-silence at either end (2 ms that never reach 3 steps of the 8-bit
  // output), which the ramps leave alone, would be a gap inside the word;
  // a stop keeps the closure it starts with.
  const double quiet = 3 * 256.0 / (gain * unit.boost);
  auto silent_from = [&all, quiet](int i) {
    for (int k = i; k < i + 22; ++k)
      if (std::abs(all[k]) >= quiet) return false;
    return true;
  };
  // The library may start a sound with a lone transient before its quiet
  // onset: a second pass trims what follows the first crossing.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; !stop && k < kMaxTrim && begin + 330 < end && silent_from(begin); ++k) ++begin;
    for (int k = 0; k < kMaxTrim && end - 330 > begin && silent_from(end - 22); ++k) --end;
    if (!stop) begin = CrossingAfter(all, begin, std::min(begin + kCrossingSearch, end));
    end = CrossingBefore(all, end, std::max(end - kCrossingSearch, begin));
  }
  if (end <= begin) return {};
  std::vector<float> cut(stop ? kClosure : 0, 0.0f);
  cut.insert(cut.end(), all.begin() + begin, all.begin() + end);
  return ToBytes(cut, gain * unit.boost, 0);
}

void PutLittle(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteDatabase(const std::string& dir, const std::string& base, int rate, int& units) {
  espeak_SetParameter(espeakRATE, rate, 0);
  // A nearly level pitch lets units from separate renderings join smoothly.
  espeak_SetParameter(espeakRANGE, 8, 0);
  std::vector<uint8_t> index, data;
  units = 0;
  for (const UnitPlan& unit : Inventory()) {
    Rendering r;
    if (!Render(unit.espeak, true, r) || r.phonemes.empty() || !RenderedAsAsked(unit, r)) {
      std::fprintf(stderr, "voicegen: %s [[%s]] not rendered as asked, left out\n",
                   unit.name.c_str(), unit.espeak.c_str());
      continue;
    }
    std::vector<uint8_t> samples = CutUnit(unit, r);
    if (samples.empty() || samples.size() > 65535) continue;
    index.push_back(static_cast<uint8_t>(unit.name.size()));
    for (int i = 0; i < 8; ++i)
      index.push_back(i < static_cast<int>(unit.name.size()) ? unit.name[i] : 0);
    PutLittle(index, static_cast<uint32_t>(samples.size()), 2);
    PutLittle(index, static_cast<uint32_t>(data.size()), 4);
    data.insert(data.end(), samples.begin(), samples.end());
    ++units;
  }
  return WriteFile(dir + "/" + base + ".IND", index) && WriteFile(dir + "/" + base + ".DIF", data);
}

// --- recorded files --------------------------------------------------------

std::vector<uint8_t> WaveImage(const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  out.reserve(44 + samples.size());
  auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  PutLittle(out, static_cast<uint32_t>(samples.size() + 36), 4);
  tag("WAVE");
  tag("fmt ");
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);
  PutLittle(out, 1, 2);
  PutLittle(out, kRate, 4);
  PutLittle(out, kRate, 4);
  PutLittle(out, 1, 2);
  PutLittle(out, 8, 2);
  tag("data");
  PutLittle(out, static_cast<uint32_t>(samples.size()), 4);
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

// Spoken text, without the silence the library puts around it.
bool WriteSpoken(const std::string& path, const std::string& text, bool phonemes = false,
                 const char* intended = nullptr) {
  Rendering r;
  if (!Render(text, phonemes, r)) return false;
  if (intended) {
    std::string got;
    for (const PhonemeEvent& p : r.phonemes) got += p.name;
    if (got != intended) {
      std::fprintf(stderr, "voicegen: %s says [[%s]], meant [[%s]]\n", path.c_str(), got.c_str(),
                   intended);
      return false;
    }
  }
  const auto& pcm = r.pcm;
  int first = 0, last = static_cast<int>(pcm.size());
  while (first < last && std::abs(pcm[first]) < 300) ++first;
  while (last > first && std::abs(pcm[last - 1]) < 300) --last;
  if (last <= first) return false;
  first = std::max(0, first - 220);
  last = std::min(static_cast<int>(pcm.size()), last + 440);
  double rms = VoicedRms(pcm);
  double gain = rms > 0 ? std::clamp(kTargetRms / rms, 0.3, 6.0) : 1.0;
  return WriteFile(path, WaveImage(ToBytes(Decimate(pcm, first, last), gain, 44)));
}

bool WriteLetters(const std::string& dir, int& files) {
  espeak_SetParameter(espeakRATE, 170, 0);
  espeak_SetParameter(espeakRANGE, 50, 0);
  files = 0;
  bool ok = true;
  auto spoken = [&](const std::string& name, const std::string& text) {
    if (WriteSpoken(dir + "/" + name + ".wav", text)) {
      ++files;
    } else {
      std::fprintf(stderr, "voicegen: %s could not be rendered\n", name.c_str());
      ok = false;
    }
  };
  for (int code = 1; code < 256; ++code) {
    if (const char* text = speech_words::CharacterText(code))
      spoken("_" + std::to_string(code), text);
  }
  for (int i = 0; i < 26; ++i) {
    spoken("_FON" + std::to_string(65 + i), speech_words::PhoneticText(65 + i));
    spoken("_FON" + std::to_string(97 + i), speech_words::PhoneticText(97 + i));
  }
  auto recorded = [&](const std::string& name, const char* text, bool from_phonemes,
                      const char* phonemes) {
    if (WriteSpoken(dir + "/" + name + ".wav", text, from_phonemes, phonemes)) {
      ++files;
    } else {
      std::fprintf(stderr, "voicegen: %s could not be rendered as meant\n", name.c_str());
      ok = false;
    }
  };
  ptfront::ForEachNumberWord([&](const ptfront::NumberWord& w) {
    recorded(ptfront::RecordingName(w.name), w.from_phonemes ? w.phonemes : w.text, w.from_phonemes,
             w.phonemes);
  });
  for (const speech_words::Recording& m : speech_words::kMessages)
    recorded(m.name, m.text, false, m.phonemes);
  return ok;
}

// Dialling tones: the standard row and column frequencies, 160 ms each.
bool WriteTones(const std::string& dir, int& files) {
  struct Key {
    const char* name;
    int low, high;
  };
  constexpr Key kKeys[] = {
      {"1", 697, 1209}, {"2", 697, 1336}, {"3", 697, 1477}, {"4", 770, 1209},
      {"5", 770, 1336}, {"6", 770, 1477}, {"7", 852, 1209}, {"8", 852, 1336},
      {"9", 852, 1477}, {"X", 941, 1209}, {"0", 941, 1336}, {"#", 941, 1477},
  };
  files = 0;
  for (const Key& k : kKeys) {
    constexpr int kLength = kRate * 160 / 1000;
    constexpr int kFade = kRate * 5 / 1000;
    std::vector<uint8_t> s(kLength);
    for (int i = 0; i < kLength; ++i) {
      double t = double(i) / kRate;
      double v = 0.42 * std::sin(2 * M_PI * k.low * t) + 0.42 * std::sin(2 * M_PI * k.high * t);
      double env = std::min({1.0, double(i) / kFade, double(kLength - 1 - i) / kFade});
      s[i] = static_cast<uint8_t>(std::lround(128 + 127 * v * env));
    }
    if (!WriteFile(dir + "/dtmf_" + k.name + ".wav", WaveImage(s))) return false;
    ++files;
  }
  return true;
}

bool MakeDirectory(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
  mkdir(path.c_str(), 0755);
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  std::string diphones, letters;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--difones") == 0) diphones = argv[i + 1];
    if (std::strcmp(argv[i], "--letras") == 0) letters = argv[i + 1];
  }
  if (diphones.empty() || letters.empty()) {
    std::fprintf(stderr, "usage: voicegen --difones DIR --letras DIR\n");
    return 2;
  }
  if (!MakeDirectory(diphones) || !MakeDirectory(letters)) {
    std::fprintf(stderr, "voicegen: cannot make the output directories\n");
    return 1;
  }
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS) !=
          kNativeRate ||
      espeak_SetVoiceByName("pt-br") != EE_OK) {
    std::fprintf(stderr, "voicegen: espeak-ng's pt-br voice is not available\n");
    return 1;
  }
  espeak_SetSynthCallback(Collect);
  int normal = 0, rapid = 0, recorded = 0, tones = 0;
  bool ok = WriteDatabase(diphones, "PTBR", 230, normal) &&
            WriteDatabase(diphones, "PTBRR", 320, rapid) && WriteLetters(letters, recorded) &&
            WriteTones(letters, tones);
  espeak_Terminate();
  std::printf("voicegen: PTBR %d units, PTBRR %d units, %d recordings, %d tones\n", normal, rapid,
              recorded, tones);
  return ok ? 0 : 1;
}
