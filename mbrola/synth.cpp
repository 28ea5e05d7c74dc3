// SPDX-License-Identifier: GPL-3.0-or-later
// Diphone concatenation by pitch-synchronous overlap-add.
//
// Phoneme i occupies [start, start + dur) of the output. Its sound comes
// from two diphones: the second half of (i-1, i) and the first half of
// (i, i+1); `split` divides the phoneme between them in proportion to the
// lengths those halves have in the database. A diphone is stretched or
// squeezed onto its output span piece by piece (left half, right half).
//
// Output pitch marks follow the pitch contour: each is one period after the
// last, the period read from the linearly interpolated pitch points. At
// every mark the grain under the nearest analysis mark of the diphone (two
// pitch periods, Hann-windowed, no wider than the output periods beside the
// mark) is added in. Within one output period of a join the grains of both
// diphones are blended, so a join never shows as a step in level or phase.
//
// Samples become final once no later grain can reach them; they are
// rendered as soon as the phonemes and pitch points that decide them have
// been written, so reading can start before the utterance is flushed.
#include "mbrola/synth.h"

#include <algorithm>
#include <cmath>

namespace mbr {
namespace {

constexpr double kMinF0 = 30, kMaxF0 = 800;

struct Phone {
  int ph;
  bool silent;
  double start, dur;              // output samples
  double split;                   // where the next diphone takes over
  const Diphone* next = nullptr;  // diphone with the following phone; none = silence
  // Level corrections of that diphone at its start and its end, so that
  // it meets its neighbours at one level (see JoinGain).
  double gain_begin = 1, gain_end = 1;
};

struct Point {
  double t, hz;
};

}  // namespace

struct Synth {
  const Database* db;
  int silence = 0;
  int rate;
  double time_ratio = 1, freq_ratio = 1, volume = 1;
  bool no_error = false;

  std::vector<Phone> phones;  // phones[0]: the silence of no length the utterance opens with
  std::vector<Point> pitch;
  double end = 0;  // where the last phone written ends
  size_t seg = 0;  // the diphone span (phones[seg], phones[seg + 1]) of the next mark
  double next_mark = 0, prev_mark = -1;

  std::vector<float> acc;  // overlap-add buffer; acc[0] is sample acc_base
  int64_t acc_base = 0, read_pos = 0, final_upto = 0;
  std::vector<Join>* joins = nullptr;

  // Half Hann windows by length L: hann[L][k] = 0.5 + 0.5 cos(pi k / L) for
  // k = 0..L, made on first use; the grains' cosines were most of the work.
  std::vector<std::vector<float>> hann;
};

namespace {

void StartUtterance(Synth* s, double at) {
  s->phones.assign(1, Phone{s->silence, true, at, 0, at, nullptr});
  s->pitch.clear();
  s->end = at;
  s->seg = 0;
  s->next_mark = at;
  s->prev_mark = -1;
}

double F0(const Synth* s, double t) {
  double hz;
  const auto& p = s->pitch;
  if (p.empty()) {
    hz = s->db->natural_f0 * s->freq_ratio;
  } else if (t <= p.front().t) {
    hz = p.front().hz;
  } else if (t >= p.back().t) {
    hz = p.back().hz;
  } else {
    auto it =
        std::upper_bound(p.begin(), p.end(), t, [](double v, const Point& q) { return v < q.t; });
    const Point& b = *it;
    const Point& a = *(it - 1);
    hz = b.t > a.t ? a.hz + (b.hz - a.hz) * (t - a.t) / (b.t - a.t) : b.hz;
  }
  return std::clamp(hz, kMinF0, kMaxF0);
}

// The position in diphone (phones[i], phones[i+1]) that output time t maps
// to; outside the span the nearest piece's mapping goes on.
double Warp(const Synth* s, size_t i, double t) {
  const Phone& a = s->phones[i];
  const Phone& b = s->phones[i + 1];
  const Diphone& d = *a.next;
  if (t < b.start) {
    double span = b.start - a.split;
    double scale = span > 0 ? (d.centre - d.begin) / span : 1.0;
    return d.centre + (t - b.start) * scale;
  }
  double span = b.split - b.start;
  double scale = span > 0 ? (d.end - d.centre) / span : 1.0;
  return d.centre + (t - b.start) * scale;
}

void EnsureAcc(Synth* s, int64_t upto) {
  if (upto - s->acc_base >= int64_t(s->acc.size()))
    s->acc.resize(size_t(upto - s->acc_base + 1), 0.f);
}

const float* HalfWindow(Synth* s, int64_t length) {
  const size_t n = size_t(length);
  if (n >= s->hann.size()) s->hann.resize(n + 1);
  std::vector<float>& w = s->hann[n];
  if (w.empty()) {
    w.resize(n + 1);
    for (size_t k = 0; k <= n; ++k)
      w[k] = float(0.5 + 0.5 * std::cos(M_PI * double(k) / double(n)));
  }
  return w.data();
}

// Adds the grain of analysis mark j of diphone d at output sample `at`.
//
// The grain is windowed no wider than the output periods beside it, and
// scaled so that the sound keeps its power per second whatever the change
// of pitch: against the grain the unchanged pitch would take, its energy
// and the output period both count. Without this a sound whose energy sits
// near the pulse grows louder with the pitch while one that rings through
// the period does not, and two diphones of one phoneme would meet at
// different levels.
void AddMarkGrain(Synth* s, const Diphone& d, int64_t j, int64_t at, double left_period,
                  double right_period, double weight) {
  const Database& db = *s->db;
  const uint32_t* marks = db.marks.data() + d.mark_offset;
  const int64_t count = d.mark_count;
  auto mark = [&](int64_t k) { return int64_t(marks[k] & ~kMarkVoiced); };
  const int64_t m = mark(j);
  const double natural = db.rate / db.natural_f0;
  double la = j > 0 ? double(m - mark(j - 1)) : count > 1 ? double(mark(1) - m) : natural;
  double ra = j + 1 < count ? double(mark(j + 1) - m) : la;
  la = std::min(la, 2 * natural);
  ra = std::min(ra, 2 * natural);
  const int64_t full_left = std::max<int64_t>(1, std::lround(la));
  const int64_t full_right = std::max<int64_t>(1, std::lround(ra));
  const int64_t left = std::min(full_left, std::max<int64_t>(1, std::lround(left_period)));
  const int64_t right = std::min(full_right, std::max<int64_t>(1, std::lround(right_period)));
  const int16_t* src = db.samples.data() + d.sample_offset;
  // The grain's samples that the diphone has: k from `lo` to `hi` - 1 around
  // the mark, within 1 - l .. r - 1.
  auto energy = [&](int64_t l, int64_t r) {
    const float* wl = HalfWindow(s, l);
    const float* wr = HalfWindow(s, r);
    const int64_t lo = std::max<int64_t>(1 - l, -m),
                  hi = std::min<int64_t>(r, int64_t(d.length) - m);
    double e = 0;
    for (int64_t k = lo; k < hi; ++k) {
      const double v = double(k < 0 ? wl[-k] : wr[k]) * src[m + k];
      e += v * v;
    }
    return e;
  };
  const double e_out = energy(left, right);
  if (e_out <= 0) return;
  const double e_full =
      left == full_left && right == full_right ? e_out : energy(full_left, full_right);
  const double period_out = 0.5 * (left_period + right_period);
  const double period_in = 0.5 * (la + ra);
  const double gain = std::clamp(std::sqrt(e_full / e_out * period_out / period_in), 0.5, 2.0);
  EnsureAcc(s, at + right);
  const float* wl = HalfWindow(s, left);
  const float* wr = HalfWindow(s, right);
  const int64_t lo = std::max({1 - left, -m, s->acc_base - at});
  const int64_t hi = std::min<int64_t>(right, int64_t(d.length) - m);
  const float g = float(weight * gain);
  float* to = s->acc.data() + (at - s->acc_base);
  for (int64_t k = lo; k < hi; ++k) to[k] += g * (k < 0 ? wl[-k] : wr[k]) * float(src[m + k]);
}

// Adds the grain for analysis position pos. Between two voiced marks the
// grains of both are mixed by how near each is, so that a period's shape
// changes smoothly however often the marks are repeated or skipped.
void AddGrain(Synth* s, const Diphone& d, double pos, int64_t at, double left_period,
              double right_period, double weight) {
  const uint32_t* marks = s->db->marks.data() + d.mark_offset;
  const int64_t count = d.mark_count;
  auto mark = [&](int64_t k) { return double(marks[k] & ~kMarkVoiced); };
  int64_t lo = 0, hi = count;  // first mark after pos
  while (lo < hi) {
    int64_t mid = (lo + hi) / 2;
    if (mark(mid) <= pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0 || lo == count) {
    AddMarkGrain(s, d, lo == 0 ? 0 : count - 1, at, left_period, right_period, weight);
    return;
  }
  const int64_t j = lo - 1;
  const double frac = (pos - mark(j)) / (mark(j + 1) - mark(j));
  if ((marks[j] & kMarkVoiced) && (marks[j + 1] & kMarkVoiced)) {
    AddMarkGrain(s, d, j, at, left_period, right_period, weight * (1 - frac));
    AddMarkGrain(s, d, j + 1, at, left_period, right_period, weight * frac);
  } else {
    AddMarkGrain(s, d, frac < 0.5 ? j : j + 1, at, left_period, right_period, weight);
  }
}

// The level correction for diphone span i at output time t: from its
// start's correction to none at the phoneme boundary in its middle, and on
// to its end's correction.
double SpanGain(const Synth* s, size_t i, double t) {
  const Phone& a = s->phones[i];
  const Phone& b = s->phones[i + 1];
  if (t < b.start) {
    double span = b.start - a.split;
    double x = span > 0 ? std::clamp((b.start - t) / span, 0.0, 1.0) : 0.0;
    return 1 + (a.gain_begin - 1) * x;
  }
  double span = b.split - b.start;
  double x = span > 0 ? std::clamp((t - b.start) / span, 0.0, 1.0) : 0.0;
  return 1 + (a.gain_end - 1) * x;
}

double SourceRms(const Database& db, const Diphone& d, int64_t from, int64_t to) {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, d.length);
  double e = 0;
  for (int64_t k = from; k < to; ++k) {
    double v = db.samples[d.sample_offset + size_t(k)];
    e += v * v;
  }
  return to > from ? std::sqrt(e / double(to - from)) : 0;
}

// Two diphones meet in the middle of a phoneme at the same level, but the
// phoneme may be swelling in one and fading in the other. The level of each
// over the 15 ms on its side of the join decides a correction that meets in
// the middle, spread over each diphone's half up to the join.
void JoinGain(Synth* s, Phone& left_owner, Phone& right_owner) {
  const Diphone* l = left_owner.next;
  const Diphone* r = right_owner.next;
  if (!l || !r) return;
  const int64_t w = s->db->rate * 15 / 1000;
  const double a = SourceRms(*s->db, *l, int64_t(l->end) - w, l->end);
  const double b = SourceRms(*s->db, *r, r->begin, int64_t(r->begin) + w);
  if (a < 100 || b < 100) return;  // a closure or a silence: nothing to match
  const double ratio = std::clamp(a / b, 0.25, 4.0);
  left_owner.gain_end = 1 / std::sqrt(ratio);
  right_owner.gain_begin = std::sqrt(ratio);
}

bool Silent(const Synth* s, size_t i, double t) {
  const Phone& a = s->phones[i];
  const Phone& b = s->phones[i + 1];
  return !a.next || (t < b.start ? a.silent : b.silent);
}

// Places the grains of one output mark at time t, period p after it.
void PlaceMark(Synth* s, double t, double p) {
  const size_t i = s->seg;
  if (Silent(s, i, t)) return;
  const double left_period = s->prev_mark >= 0 ? t - s->prev_mark : p;
  const int64_t at = std::llround(t);
  const Phone& a = s->phones[i];
  const Phone& b = s->phones[i + 1];
  double w_prev = 0, w_next = 0;
  if (i > 0 && t - a.split < p && s->phones[i - 1].next && !Silent(s, i - 1, t))
    w_prev = 0.5 * (1 - (t - a.split) / p);
  if (i + 2 < s->phones.size() && b.next && b.split - t < p && !Silent(s, i + 1, t))
    w_next = 0.5 * (1 - (b.split - t) / p);
  AddGrain(s, *a.next, Warp(s, i, t), at, left_period, p,
           (1 - w_prev - w_next) * SpanGain(s, i, t));
  if (w_prev > 0)
    AddGrain(s, *s->phones[i - 1].next, Warp(s, i - 1, t), at, left_period, p,
             w_prev * s->phones[i - 1].gain_end);
  if (w_next > 0)
    AddGrain(s, *b.next, Warp(s, i + 1, t), at, left_period, p, w_next * b.gain_begin);
}

// Drops what no later mark can need.
void Trim(Synth* s) {
  if (s->seg > 64) {
    size_t drop = s->seg - 1;
    s->phones.erase(s->phones.begin(), s->phones.begin() + long(drop));
    s->seg -= drop;
  }
  if (s->pitch.size() > 64 && s->pitch[32].t < s->prev_mark)
    s->pitch.erase(s->pitch.begin(), s->pitch.begin() + 31);
  int64_t used = s->read_pos - s->acc_base;
  if (used > 1 << 16) {
    s->acc.erase(s->acc.begin(), s->acc.begin() + long(used));
    s->acc_base = s->read_pos;
  }
}

// Places every mark whose phonemes, diphones and pitch are already known.
void Render(Synth* s, bool flushed) {
  const size_t n = s->phones.size();
  const double horizon = flushed ? s->end : n >= 2 ? s->phones[n - 2].split : s->end;
  while (s->next_mark < horizon) {
    const double t = s->next_mark;
    if (!flushed && (s->pitch.empty() || t > s->pitch.back().t)) break;
    while (s->seg + 2 < s->phones.size() && s->phones[s->seg + 1].split <= t) ++s->seg;
    const double p = s->rate / F0(s, t);
    PlaceMark(s, t, p);
    s->prev_mark = t;
    s->next_mark = t + p;
    s->final_upto = std::max<int64_t>(s->final_upto, int64_t(std::floor(t)) - 1);
  }
  Trim(s);
}

double SplitRatio(const Phone* before, const Diphone* next) {
  double a = before && before->next ? double(before->next->end - before->next->centre) : 0;
  double b = next ? double(next->centre - next->begin) : 0;
  return a + b > 0 ? a / (a + b) : 0.5;
}

// Joins phone ph to the utterance; `missing` tells whether the database
// lacks the diphone with the phone before.
void Append(Synth* s, int ph, bool silent, double dur, const Diphone* d) {
  const size_t n = s->phones.size();
  Phone& prev = s->phones[n - 1];
  prev.next = d;
  prev.split = prev.start + prev.dur * SplitRatio(n >= 2 ? &s->phones[n - 2] : nullptr, d);
  if (n >= 2) {
    JoinGain(s, s->phones[n - 2], prev);
    if (s->joins) s->joins->push_back(Join{std::llround(prev.split), prev.ph});
  }
  s->phones.push_back(Phone{ph, silent, s->end, dur, s->end + dur, nullptr});
  s->end += dur;
}

}  // namespace

Synth* SynthCreate(const Database* db) {
  Synth* s = new Synth;
  s->db = db;
  s->silence = std::max(0, FindPhoneme(*db, "_"));
  s->rate = int(db->rate);
  StartUtterance(s, 0);
  return s;
}

void SynthDestroy(Synth* s) {
  delete s;
}

void SynthReset(Synth* s) {
  s->acc.clear();
  s->acc_base = s->read_pos = s->final_upto = 0;
  StartUtterance(s, 0);
}

void SynthSetRate(Synth* s, int rate) {
  s->rate = std::clamp(rate, 4000, 96000);
}
int SynthRate(const Synth* s) {
  return s->rate;
}
void SynthSetTimeRatio(Synth* s, double r) {
  s->time_ratio = std::clamp(r, 0.05, 20.0);
}
void SynthSetFreqRatio(Synth* s, double r) {
  s->freq_ratio = std::clamp(r, 0.05, 20.0);
}
void SynthSetVolume(Synth* s, double r) {
  s->volume = std::clamp(r, 0.0, 100.0);
}
double SynthVolume(const Synth* s) {
  return s->volume;
}
void SynthSetNoError(Synth* s, bool no_error) {
  s->no_error = no_error;
}
bool SynthNoError(const Synth* s) {
  return s->no_error;
}

bool SynthAddPhone(Synth* s, const std::string& name, double duration_ms,
                   const std::vector<PitchPoint>& points, std::string& error) {
  int ph = FindPhoneme(*s->db, name);
  if (ph < 0) {
    if (!s->no_error) {
      error = "unknown phoneme \"" + name + "\"";
      return false;
    }
    ph = s->silence;
  }
  const Phone& prev = s->phones.back();
  const Diphone* d = FindDiphone(*s->db, prev.ph, ph);
  if (!d && !(prev.ph == s->silence && ph == s->silence) && !s->no_error) {
    error = "no diphone \"" + s->db->phonemes[size_t(prev.ph)] + "-" + s->db->phonemes[size_t(ph)] +
            "\" in the database";
    return false;
  }
  const double dur = duration_ms * s->rate / 1000.0 * s->time_ratio;
  const double start = s->end;
  Append(s, ph, ph == s->silence, dur, d);
  for (const PitchPoint& p : points) {
    double t = start + dur * p.position / 100.0;
    if (!s->pitch.empty()) t = std::max(t, s->pitch.back().t);
    s->pitch.push_back(Point{t, p.hz * s->freq_ratio});
  }
  Render(s, false);
  return true;
}

void SynthFlush(Synth* s) {
  // The utterance ends in a silence of no length, as it began.
  Append(s, s->silence, true, 0, FindDiphone(*s->db, s->phones.back().ph, s->silence));
  s->phones.back().split = s->end;
  Render(s, true);
  const double end = std::round(s->end);
  s->final_upto = int64_t(end);
  EnsureAcc(s, s->final_upto);
  // Grain tails past the end would otherwise open the next utterance.
  std::fill(s->acc.begin() + (s->final_upto - s->acc_base), s->acc.end(), 0.f);
  StartUtterance(s, end);
}

void SynthTraceJoins(Synth* s, std::vector<Join>* joins) {
  s->joins = joins;
}

int SynthRead(Synth* s, int16_t* out, int wanted) {
  if (wanted <= 0) return 0;
  int64_t n = std::min<int64_t>(wanted, s->final_upto - s->read_pos);
  if (n <= 0) return 0;
  EnsureAcc(s, s->read_pos + n);
  const float* from = s->acc.data() + (s->read_pos - s->acc_base);
  for (int64_t i = 0; i < n; ++i) {
    double v = std::lround(from[i] * s->volume);
    out[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
  }
  s->read_pos += n;
  Trim(s);
  return int(n);
}

}  // namespace mbr
