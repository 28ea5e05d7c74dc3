// SPDX-License-Identifier: GPL-3.0-or-later
// mbrolagen: makes the Brazilian Portuguese diphone database from
// espeak-ng's pt-br voice. Every pair of phonemes is rendered from phoneme
// input at a level pitch, cut from the middle of the first phoneme to the
// middle of the second at the phoneme boundaries the library reports,
// resampled to 16000/s with soxr, given pitch marks and levelled so that a
// phoneme is equally loud in every diphone it is part of.
//
//   mbrolagen OUTPUT_FILE
#include <espeak-ng/speak_lib.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mbrola/database.h"
#include "mbrola/phonemes.h"

namespace {

constexpr int kRate = 16000;
constexpr int kMargin = kRate * 25 / 1000;   // kept on both sides for the grains
constexpr int kSilence = kRate * 30 / 1000;  // silence half of a diphone with "_"
constexpr double kTargetRms = 3500;          // steady vowels are brought to this

struct Event {
  double at;  // in output samples
  std::string name;
};

struct Rendering {
  std::vector<int16_t> native;
  std::vector<float> pcm;  // at kRate
  std::vector<Event> phonemes;
  double end = 0;  // where the last phoneme ends
};

Rendering* g_target = nullptr;
int g_native_rate = 22050;

int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav && count > 0) g_target->native.insert(g_target->native.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_PHONEME) continue;
    char name[9] = {};
    std::memcpy(name, e->id.string, 8);
    if (name[0] == ';') continue;  // only how two phonemes are linked
    double at = double(e->sample) * kRate / g_native_rate;
    if (name[0] == '_') {
      if (!g_target->phonemes.empty() && g_target->end == 0) g_target->end = at;
      continue;
    }
    g_target->end = 0;
    g_target->phonemes.push_back({at, name});
  }
  return 0;
}

bool Render(const std::string& phonemes, Rendering& out) {
  out = Rendering{};
  g_target = &out;
  std::string text = "[[" + phonemes + "]]";
  espeak_ERROR err = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                  espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr);
  espeak_Synchronize();
  if (err != EE_OK || out.native.empty()) return false;
  size_t want = size_t(double(out.native.size()) * kRate / g_native_rate) + 16;
  out.pcm.assign(want, 0.f);
  size_t done = 0;
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t e = soxr_oneshot(g_native_rate, kRate, 1, out.native.data(), out.native.size(),
                                nullptr, out.pcm.data(), want, &done, &io, &q, nullptr);
  if (e) return false;
  out.pcm.resize(done);
  for (float& v : out.pcm) v *= 32768.f;  // soxr's floats are full scale at 1
  if (out.end == 0) out.end = double(out.pcm.size());
  return true;
}

// --- pitch marks -------------------------------------------------------------

double Correlation(const std::vector<float>& x, long at, long span, long lag) {
  double xy = 0, xx = 0, yy = 0;
  for (long i = at; i < at + span; ++i) {
    if (i < 0 || i + lag >= long(x.size())) continue;
    xy += double(x[size_t(i)]) * x[size_t(i + lag)];
    xx += double(x[size_t(i)]) * x[size_t(i)];
    yy += double(x[size_t(i + lag)]) * x[size_t(i + lag)];
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

// The period of a steady voiced sound, by autocorrelation.
double MeasurePeriod(const std::vector<float>& x, long at, long span) {
  double best = 0, period = 0;
  for (long lag = kRate / 400; lag <= kRate / 60; ++lag) {
    double r = Correlation(x, at, span, lag);
    if (r > best) best = r, period = double(lag);
  }
  return period;
}

bool Voiced(const std::vector<float>& x, long at, double period) {
  long span = long(2 * period);
  double energy = 0;
  for (long i = at - span / 2; i < at + span / 2; ++i)
    if (i >= 0 && i < long(x.size())) energy += double(x[size_t(i)]) * x[size_t(i)];
  if (std::sqrt(energy / double(span)) < 150) return false;
  double best = 0;
  for (long lag = long(period * 0.85); lag <= long(period * 1.2); ++lag)
    best = std::max(best, Correlation(x, at - span / 2, span, lag));
  return best > 0.55;
}

// Marks one pitch period apart. Where the sound is voiced, the first mark of
// a voiced stretch is at the peak of its first period's short-time energy
// (where the pulse excites the vocal tract) and each next one where the
// waveform best repeats the period before it, so that every mark sits at the
// same point of its period. Where it is not voiced they are evenly spaced.
std::vector<uint32_t> PitchMarks(const std::vector<float>& x, long from, long to, double period) {
  const long size = long(x.size());
  const long half = kRate * 15 / 10000;
  auto energy_peak = [&](long lo, long hi) {
    long best = lo;
    double top = -1;
    for (long i = std::max(lo, 0L); i < std::min(hi, size); ++i) {
      double sum = 0;
      for (long k = std::max(i - half, 0L); k <= std::min(i + half, size - 1); ++k)
        sum += double(x[size_t(k)]) * x[size_t(k)];
      if (sum > top) top = sum, best = i;
    }
    return best;
  };
  const long p = std::lround(period), w = p / 2;
  std::vector<uint32_t> marks;
  long pos = std::max(0L, from), last = -1;
  bool voiced_before = false;
  while (pos < to) {
    bool voiced = Voiced(x, pos, period);
    long mark = pos;
    if (voiced && voiced_before) {
      double best = -2;
      for (long lag = long(p * 0.85); lag <= long(p * 1.15); ++lag) {
        double r = Correlation(x, last - w, 2 * w, lag);
        if (r > best) best = r, mark = last + lag;
      }
    } else if (voiced) {
      mark = energy_peak(pos, pos + p);
    }
    if (mark >= to) break;
    if (mark <= last) mark = last + p;
    marks.push_back(uint32_t(mark) | (voiced ? mbr::kMarkVoiced : 0));
    voiced_before = voiced;
    last = mark;
    pos = mark + p;  // one period on, voiced or not
  }
  return marks;
}

// --- the inventory -----------------------------------------------------------

bool IsStop(const std::string& ph) {
  return ph == "p" || ph == "b" || ph == "t" || ph == "d" || ph == "k" || ph == "g";
}

// The library's phonemes for our pair, inside a word: a vowel on the far
// side of a consonant or glide, a "p" (which colours a vowel least) on the
// far side of a vowel, so that neither half is at the edge of the utterance
// where the library fades the sound in or out.
struct Plan {
  std::vector<std::string> espeak;  // in order
  int first = 0;                    // index of our left phoneme in it
};

// Variant 1 leaves out what comes before a consonant: the library drops an l
// between a vowel and a consonant, but not at the start.
Plan MakePlan(const mbr::PhonemeInfo& a, const mbr::PhonemeInfo& b, int variant) {
  Plan plan;
  const bool a_silent = std::strcmp(a.name, "_") == 0;
  const bool b_silent = std::strcmp(b.name, "_") == 0;
  auto context = [](const mbr::PhonemeInfo& p) {
    return p.kind == mbr::PhonemeKind::kVowel ? "p" : p.nasal ? "&~" : "a";
  };
  if (!a_silent && (variant == 0 || a.kind == mbr::PhonemeKind::kVowel))
    plan.espeak.push_back(context(a));
  plan.first = int(plan.espeak.size());
  if (!a_silent) plan.espeak.push_back(a.espeak);
  if (!b_silent) plan.espeak.push_back(b.espeak);
  if (!b_silent) plan.espeak.push_back(context(b));
  return plan;
}

std::string PlanText(const Plan& plan) {
  std::string text;
  bool stressed = false;  // the pair's own first vowel carries the stress
  for (size_t k = 0; k < plan.espeak.size(); ++k) {
    const std::string& p = plan.espeak[k];
    if (!text.empty()) text += "|";
    const mbr::PhonemeInfo* info = nullptr;
    for (const mbr::PhonemeInfo& q : mbr::kPhonemes)
      if (p == q.espeak) info = &q;
    if (!stressed && int(k) >= plan.first && info && info->kind == mbr::PhonemeKind::kVowel) {
      text += "'";
      stressed = true;
    }
    text += p;
  }
  return text;
}

// Every phoneme asked for, in order, none of them cut to nothing: the
// library drops an unknown symbol and everything after it without a word.
bool AsAsked(const Plan& plan, const Rendering& r) {
  if (r.phonemes.size() != plan.espeak.size()) return false;
  for (size_t i = 0; i < plan.espeak.size(); ++i) {
    if (r.phonemes[i].name != plan.espeak[i]) return false;
    double end = i + 1 < r.phonemes.size() ? r.phonemes[i + 1].at : r.end;
    if (end - r.phonemes[i].at < kRate * 0.012) return false;
  }
  return true;
}

double Rms(const std::vector<float>& x, double centre, double half) {
  double e = 0;
  long n = 0;
  for (long i = long(centre - half); i < long(centre + half); ++i) {
    if (i >= 0 && i < long(x.size())) e += double(x[size_t(i)]) * x[size_t(i)];
    ++n;
  }
  return n ? std::sqrt(e / double(n)) : 0;
}

// Where to cut inside a phoneme that runs from `from` to `to`: its middle,
// or for a stop the quietest stretch of its closure.
double CutPoint(const std::vector<float>& x, const std::string& ph, double from, double to) {
  if (!IsStop(ph)) return (from + to) / 2;
  double best = (from + to) / 2, quiet = 1e30;
  for (double c = from + 40; c < from + (to - from) * 0.7; c += 8) {
    double e = Rms(x, c, 40);
    if (e < quiet) quiet = e, best = c;
  }
  return best;
}

struct Cut {
  std::vector<float> pcm;  // margin, diphone, margin
  uint32_t begin, centre, end;
  std::vector<uint32_t> marks;
  double rms_begin, rms_end;
  bool substitute = false;
  int from_pair = -1;  // pair whose sound this one reuses
};

bool CutDiphone(const mbr::PhonemeInfo& a, const mbr::PhonemeInfo& b, const Rendering& r,
                const Plan& plan, double period, Cut& out) {
  const bool a_silent = std::strcmp(a.name, "_") == 0;
  const bool b_silent = std::strcmp(b.name, "_") == 0;
  const auto& ph = r.phonemes;
  auto end_of = [&](size_t i) { return i + 1 < ph.size() ? ph[i + 1].at : r.end; };
  double begin, centre, end;
  if (a_silent) {
    centre = ph[0].at;
    begin = centre - kSilence;
  } else {
    size_t i = size_t(plan.first);
    begin = CutPoint(r.pcm, a.name, ph[i].at, end_of(i));
    centre = end_of(i);
  }
  if (b_silent) {
    end = centre + kSilence;
  } else {
    size_t i = size_t(plan.first) + (a_silent ? 0 : 1);
    end = CutPoint(r.pcm, b.name, ph[i].at, end_of(i));
  }
  if (!(begin < centre && centre < end)) return false;
  const long lo = long(std::floor(begin)) - kMargin, hi = long(std::ceil(end)) + kMargin;
  out.pcm.assign(size_t(hi - lo), 0.f);
  for (long i = lo; i < hi; ++i)
    if (i >= 0 && i < long(r.pcm.size())) out.pcm[size_t(i - lo)] = r.pcm[size_t(i)];
  out.begin = uint32_t(std::lround(begin) - lo);
  out.centre = uint32_t(std::lround(centre) - lo);
  out.end = uint32_t(std::lround(end) - lo);
  out.marks = PitchMarks(out.pcm, 0, long(out.pcm.size()), period);
  const double window = kRate * 0.010;
  out.rms_begin = a_silent ? 0 : Rms(out.pcm, out.begin, window);
  out.rms_end = b_silent ? 0 : Rms(out.pcm, out.end, window);
  return !out.marks.empty();
}

bool Steady(const mbr::PhonemeInfo& p) {
  const std::string n = p.name;
  return p.kind == mbr::PhonemeKind::kVowel || p.kind == mbr::PhonemeKind::kGlide || n == "m" ||
         n == "n" || n == "J" || n == "l" || n == "L" || n == "r";
}

// The voiced mark nearest to an edge, or -1.
long MarkNear(const Cut& c, uint32_t edge, double period) {
  long best = -1;
  double distance = period;
  for (uint32_t m : c.marks) {
    if (!(m & mbr::kMarkVoiced)) continue;
    double d = std::abs(double(m & ~mbr::kMarkVoiced) - edge);
    if (d < distance) distance = d, best = long(m & ~mbr::kMarkVoiced);
  }
  return best;
}

// How far the waveform at `at` must move to line up with `ref` (two periods
// around a reference mark), by cross-correlation within half a period.
long Lag(const std::vector<float>& ref, const std::vector<float>& x, long at, long p) {
  long best = 0;
  double top = -2;
  for (long lag = -p / 2; lag <= p / 2; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (long k = 0; k < long(ref.size()); ++k) {
      long i = at + lag - p + k;
      double b = i >= 0 && i < long(x.size()) ? x[size_t(i)] : 0;
      xy += ref[size_t(k)] * b;
      xx += double(ref[size_t(k)]) * ref[size_t(k)];
      yy += b * b;
    }
    double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : -1;
    if (r > top) top = r, best = lag;
  }
  return best;
}

// Where the pair of phonemes i and j (of n) is kept: row i, column j,
// counted in size_t.
size_t PairIndex(int i, int j, int n) {
  return size_t(i) * size_t(n) + size_t(j);
}

// How far a diphone's marks move at its two ends (0 its begin, 1 its end),
// where that end could be lined up.
struct Shift {
  long lag[2] = {0, 0};
  bool known[2] = {false, false};
};

// How far a diphone's waveform at `edge` must move to line up with its
// phoneme's reference period: two periods around the voiced mark nearest
// the edge. The first diphone to come to a phoneme gives the reference and
// does not move. False where no voiced mark is near the edge.
bool LineUp(const Cut& c, uint32_t edge, std::vector<float>& ref, double period, long& lag) {
  const long p = std::lround(period);
  const long m = MarkNear(c, edge, period);
  if (m < 0) return false;
  lag = 0;
  if (ref.empty()) {
    for (long q = m - p; q < m + p; ++q)
      ref.push_back(q >= 0 && q < long(c.pcm.size()) ? c.pcm[size_t(q)] : 0.f);
  } else {
    lag = Lag(ref, c.pcm, m, p);
  }
  return true;
}

// Moves a diphone's marks by its shift, which changes linearly from begin
// to end; an end that could not be lined up takes the other's shift. A mark
// moved outside the sound or onto the one before is dropped; a diphone that
// would keep none keeps its marks unmoved.
void MoveMarks(Cut& c, const Shift& s) {
  long b = s.lag[0], e = s.lag[1];
  if (!s.known[0]) b = e;
  if (!s.known[1]) e = b;
  std::vector<uint32_t> moved;
  for (uint32_t m : c.marks) {
    double at = double(m & ~mbr::kMarkVoiced);
    double t = std::clamp((at - c.begin) / double(c.end - c.begin), 0.0, 1.0);
    long q = std::lround(at + b + (e - b) * t);
    if (q < 0 || q >= long(c.pcm.size())) continue;
    if (!moved.empty() && q <= long(moved.back() & ~mbr::kMarkVoiced)) continue;
    moved.push_back(uint32_t(q) | (m & mbr::kMarkVoiced));
  }
  if (!moved.empty()) c.marks = moved;
}

// Diphones meet in the middle of a phoneme; for their grains to add up
// there, a steady phoneme's marks must sit at the same point of its period
// in every diphone. Each diphone's marks are moved to line up, at each
// steady end, with one reference period of that phoneme; in between the
// shift changes gradually. The shifts are all measured before any mark
// moves.
void AlignMarks(std::vector<Cut>& cuts, const std::vector<bool>& have, int n, double period) {
  std::vector<std::vector<float>> refs(static_cast<size_t>(n));
  std::vector<Shift> shifts(cuts.size());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const size_t k = PairIndex(i, j, n);
      if (!have[k]) continue;
      const Cut& c = cuts[k];
      const int ends[2] = {i, j};
      const uint32_t edges[2] = {c.begin, c.end};
      for (int side = 0; side < 2; ++side) {
        if (!Steady(mbr::kPhonemes[ends[side]])) continue;
        shifts[k].known[side] =
            LineUp(c, edges[side], refs[size_t(ends[side])], period, shifts[k].lag[side]);
      }
    }
  }
  for (size_t k = 0; k < cuts.size(); ++k)
    if (have[k]) MoveMarks(cuts[k], shifts[k]);
}

// The gain of every sample of a diphone. A steady phoneme is brought to its
// level all along the part of it the diphone keeps, up to 60 % of the way to
// the boundary, so that diphones meeting inside it meet at one level however
// the library let it swell or fade there; between the two such stretches
// the gain moves linearly. A fricative keeps the gain that brings it to its
// level at the cut; a stop's closure and a silence take the other side's.
std::vector<double> Gains(const Cut& c, int left, int right, const std::vector<double>& level) {
  const size_t size = c.pcm.size();
  std::vector<double> sums(size + 1, 0.0);
  for (size_t k = 0; k < size; ++k) sums[k + 1] = sums[k] + double(c.pcm[k]) * c.pcm[k];
  const long half = kRate / 100;
  auto envelope = [&](long k) {
    long lo = std::max(0L, k - half), hi = std::min(long(size), k + half);
    return hi > lo ? std::sqrt((sums[size_t(hi)] - sums[size_t(lo)]) / double(hi - lo)) : 0.0;
  };
  auto to_level = [&](int ph, long k) {
    double e = envelope(k);
    return e > 30 ? std::clamp(level[size_t(ph)] / e, 0.25, 4.0) : -1.0;
  };
  const long k1 = long(c.begin) + long(0.6 * (c.centre - c.begin));
  const long k2 = long(c.end) - long(0.6 * (c.end - c.centre));
  const bool steady_l = Steady(mbr::kPhonemes[left]), steady_r = Steady(mbr::kPhonemes[right]);
  const bool flat_l = left == 0 || IsStop(mbr::kPhonemes[left].name);
  const bool flat_r = right == 0 || IsStop(mbr::kPhonemes[right].name);
  double g1 = flat_l ? -1 : to_level(left, steady_l ? k1 : long(c.begin));
  double g2 = flat_r ? -1 : to_level(right, steady_r ? k2 : long(c.end));
  if (g1 < 0) g1 = g2 < 0 ? 1.0 : g2;
  if (g2 < 0) g2 = g1;
  std::vector<double> gains(size);
  for (long k = 0; k < long(size); ++k) {
    double g;
    if (k <= k1 && steady_l) {
      g = to_level(left, std::max(k, long(c.begin)));
      if (g < 0) g = g1;
    } else if (k >= k2 && steady_r) {
      g = to_level(right, std::min(k, long(c.end)));
      if (g < 0) g = g2;
    } else if (k <= k1) {
      g = g1;
    } else if (k >= k2) {
      g = g2;
    } else {
      g = g1 + (g2 - g1) * double(k - k1) / double(std::max(1L, k2 - k1));
    }
    gains[size_t(k)] = g;
  }
  return gains;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The library at a level pitch and a slow rate: long, steady phonemes that
// join anywhere.
bool StartEspeak() {
  g_native_rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                    espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
  if (g_native_rate <= 0 || espeak_SetVoiceByName("pt-br") != EE_OK) {
    std::fprintf(stderr, "mbrolagen: espeak-ng's pt-br voice is not available\n");
    return false;
  }
  espeak_SetSynthCallback(Collect);
  espeak_SetParameter(espeakRANGE, 0, 0);
  espeak_SetParameter(espeakRATE, 110, 0);
  return true;
}

// The voice's pitch period, measured in the middle of a stressed vowel.
bool MeasureVoicePeriod(double& period) {
  Rendering calibration;
  if (!Render("'a", calibration) || calibration.phonemes.empty()) {
    std::fprintf(stderr, "mbrolagen: espeak-ng rendered nothing\n");
    return false;
  }
  const double mid = (calibration.phonemes[0].at + calibration.end) / 2;
  period = MeasurePeriod(calibration.pcm, long(mid) - 400, 800);
  if (period <= 0) {
    std::fprintf(stderr, "mbrolagen: no pitch found in espeak-ng's vowel\n");
    return false;
  }
  return true;
}

// Renders one pair and cuts its diphone into `out`, in the second variant
// of its context where the first does not come out as asked.
bool RenderPair(const mbr::PhonemeInfo& a, const mbr::PhonemeInfo& b, double period, Cut& out) {
  for (int variant = 0; variant < 2; ++variant) {
    Plan plan = MakePlan(a, b, variant);
    Rendering r;
    if (!Render(PlanText(plan), r) || !AsAsked(plan, r)) continue;
    if (CutDiphone(a, b, r, plan, period, out)) return true;
  }
  return false;
}

// Every pair but silence to silence, which needs no sound; `have` marks
// those the library rendered. Returns how many it did.
int RenderPairs(std::vector<Cut>& cuts, std::vector<bool>& have, int n, double period) {
  int rendered = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i == 0 && j == 0) continue;
      const size_t k = PairIndex(i, j, n);
      if (RenderPair(mbr::kPhonemes[i], mbr::kPhonemes[j], period, cuts[k])) {
        have[k] = true;
        ++rendered;
      }
    }
  }
  return rendered;
}

// Gives pair i-j the sound of the first of its stand-in pairs that has
// one: a rendered pair, or with `any` a substitute too. The copy remembers
// the rendered pair its sound came from.
bool TakeStandIn(std::vector<Cut>& cuts, const std::vector<bool>& have, int i, int j, int n,
                 bool any) {
  const int si = mbr::StandIn(i), sj = mbr::StandIn(j);
  const int candidates[3][2] = {{i, sj}, {si, j}, {si, sj}};
  for (const auto& c : candidates) {
    const size_t k = PairIndex(c[0], c[1], n);
    if (!have[k] && !(any && !cuts[k].pcm.empty())) continue;
    Cut& cut = cuts[PairIndex(i, j, n)];
    cut = cuts[k];
    cut.substitute = true;
    cut.from_pair = cuts[k].substitute ? cuts[k].from_pair : int(k);
    return true;
  }
  return false;
}

// A pair the library would not render takes the sound of the nearest pair
// it did: the same phonemes with their stand-ins (PhonemeInfo::stand_in).
// A second round may take a substitute's sound; a pair still without one
// is named. Returns how many pairs took another's sound.
int SubstituteMissing(std::vector<Cut>& cuts, const std::vector<bool>& have, int n) {
  int substituted = 0;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const size_t k = PairIndex(i, j, n);
        if ((i == 0 && j == 0) || have[k] || !cuts[k].pcm.empty()) continue;
        if (TakeStandIn(cuts, have, i, j, n, round > 0)) ++substituted;
        if (round > 0 && cuts[k].pcm.empty())
          std::fprintf(stderr, "mbrolagen: no sound for %s-%s\n", mbr::kPhonemes[i].name,
                       mbr::kPhonemes[j].name);
      }
    }
  }
  return substituted;
}

// Each phoneme's level at the cut: the median over every rendered diphone
// that has it.
std::vector<double> PhonemeLevels(const std::vector<Cut>& cuts, const std::vector<bool>& have,
                                  int n) {
  std::vector<std::vector<double>> levels(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (have[PairIndex(i, j, n)]) {
        const Cut& c = cuts[PairIndex(i, j, n)];
        if (c.rms_begin > 0) levels[size_t(i)].push_back(c.rms_begin);
        if (c.rms_end > 0) levels[size_t(j)].push_back(c.rms_end);
      }
  std::vector<double> level(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) level[size_t(i)] = Median(levels[size_t(i)]);
  return level;
}

// Appends pair i-j's diphone, its samples levelled and scaled, its marks.
// A substitute is levelled as the pair whose sound it took.
void AddDiphone(mbr::Database& db, const Cut& c, int i, int j, int n,
                const std::vector<double>& level, double scale) {
  const int left = c.substitute ? c.from_pair / n : i;
  const int right = c.substitute ? c.from_pair % n : j;
  const std::vector<double> gains = Gains(c, left, right, level);
  mbr::Diphone d;
  d.left = uint16_t(i);
  d.right = uint16_t(j);
  d.flags = c.substitute ? mbr::kSubstitute : 0;
  d.sample_offset = uint32_t(db.samples.size());
  d.length = uint32_t(c.pcm.size());
  d.begin = c.begin;
  d.centre = c.centre;
  d.end = c.end;
  d.mark_offset = uint32_t(db.marks.size());
  d.mark_count = uint32_t(c.marks.size());
  for (size_t k = 0; k < c.pcm.size(); ++k) {
    double v = c.pcm[k] * scale * gains[k];
    db.samples.push_back(int16_t(std::clamp(std::lround(v), -32767L, 32767L)));
  }
  db.marks.insert(db.marks.end(), c.marks.begin(), c.marks.end());
  db.diphones.push_back(d);
}

// The database of every pair with a sound, at a scale that brings the
// vowel "a" to the target level.
mbr::Database MakeDatabase(const std::vector<Cut>& cuts, const std::vector<bool>& have, int n,
                           double period) {
  const std::vector<double> level = PhonemeLevels(cuts, have, n);
  const double vowel_level = level[size_t(mbr::FindPhonemeInfo("a"))];
  const double scale = vowel_level > 0 ? kTargetRms / vowel_level : 1.0;
  mbr::Database db;
  db.rate = kRate;
  db.natural_f0 = kRate / period;
  for (const mbr::PhonemeInfo& p : mbr::kPhonemes) db.phonemes.push_back(p.name);
  for (const mbr::PhonemeAlias& a : mbr::kAliases)
    db.aliases.push_back({a.name, uint32_t(mbr::FindPhonemeInfo(a.target))});
  db.info = "br4: Brazilian Portuguese diphones made from espeak-ng's pt-br voice, " +
            std::to_string(kRate) + " samples/s";
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Cut& c = cuts[PairIndex(i, j, n)];
      if (!c.pcm.empty()) AddDiphone(db, c, i, j, n, level, scale);
    }
  return db;
}

// Written beside the file and renamed over it, so that a run that fails
// leaves the old database whole.
bool WriteImage(const char* path, const std::vector<uint8_t>& image) {
  std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(image.data(), 1, image.size(), f) == image.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(tmp.c_str(), path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mbrolagen OUTPUT_FILE\n");
    return 2;
  }
  double period = 0;
  if (!StartEspeak() || !MeasureVoicePeriod(period)) return 1;

  const int n = int(std::size(mbr::kPhonemes));
  std::vector<Cut> cuts(size_t(n) * size_t(n));
  std::vector<bool> have(size_t(n) * size_t(n), false);
  const int rendered = RenderPairs(cuts, have, n, period);
  AlignMarks(cuts, have, n, period);
  const int substituted = SubstituteMissing(cuts, have, n);
  const mbr::Database db = MakeDatabase(cuts, have, n, period);
  espeak_Terminate();

  const std::vector<uint8_t> image = mbr::SerializeDatabase(db);
  if (!WriteImage(argv[1], image)) {
    std::fprintf(stderr, "mbrolagen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf(
      "mbrolagen: %zu diphones (%d rendered, %d substituted), natural pitch %.1f Hz, %zu KB\n",
      db.diphones.size(), rendered, substituted, db.natural_f0, image.size() / 1024);
  return 0;
}
