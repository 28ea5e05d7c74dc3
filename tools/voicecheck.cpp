// SPDX-License-Identifier: GPL-3.0-or-later
// voicecheck: runs the program's own built-in synthesiser over its generated
// data, with the sound captured instead of played.
//
//   voicecheck amostras DIR      renders sample sentences and the messages of
//                                the catalogue to DIR/*.wav, with their lengths
//   voicecheck cobertura FILE    translates and assembles every word of a word
//                                list (UTF-8, one a line) and counts the units
//                                the database lacks and the units never used
//   voicecheck juncoes           measures the joins between units inside the
//                                words of the sample sentences: the level of
//                                the 10 ms frames at each side of a join
//                                against the frames beside them, and the
//                                sample step at the join against the largest
//                                step inside the two units
//   voicecheck frases FILE       speaks the sentences of FILE (UTF-8, one a
//                                line) in runs of words as the speech service
//                                cuts them, at every speed level, and measures
//                                the silence at each boundary between words,
//                                the level at which the sound of a word stops
//                                before a silence, and the short gaps inside
//                                words
//   voicecheck bench             times a 1000-word text, playback excluded
//
// The speed level's settings are those of the default AUDIRA.INI
// (audira.ini.padrao in the data folder); --nivel N picks another level.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/messages.h"
#include "diphone/synth.h"
#include "diphone/translate.h"
#include "platform/dirs.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "tools/syllables.h"

namespace {

// Sound taken from the synthesiser since the last clear. Samples clears it for each item and Joins
// for each word, so that lengths and positions refer to that piece alone.
std::vector<uint8_t> g_samples;
// Coverage and Bench turn this off: they need no sound, and a long word list would otherwise pile
// up in memory.
bool g_keep = true;

void Capture(const uint8_t* image) {
  uint32_t length = image[40] | image[41] << 8 | image[42] << 16 | uint32_t(image[43]) << 24;
  if (g_keep) g_samples.insert(g_samples.end(), image + 44, image + 44 + length);
}

bool StartLevel(int level) {
  const std::string ini = platform::DataDirectory() + "/audira.ini.padrao";
  const std::string n = std::to_string(level);
  auto value = [&](const char* key) {
    return platform::GetProfileString(ini, "SINTETIZADOR", key + n, "");
  };
  SynthSpeedSettings s;
  s.DatabaseName = value("DIFONES");
  s.DiphoneCut = std::atoi(value("CORTEFON").c_str());
  s.DiphoneFloor = std::atoi(value("SOBRAFON").c_str());
  s.WordGap = std::atoi(value("INTERPAL").c_str());
  SetSynthSpeedSettings(s);
  int code = SynthStart();
  if (code != 0) {
    std::fprintf(stderr, "voicecheck: SynthStart gave %d (database \"%s\" in %s)\n", code,
                 s.DatabaseName.c_str(), platform::DataDirectory().c_str());
    return false;
  }
  return true;
}

// Puts the canonical 44-byte header before 8-bit mono samples at 11025 Hz. One byte is one sample,
// so the byte rate equals the sample rate and the block size is 1.
std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out(44);
  // Writes the low bytes of v, lowest first, whatever the byte order of the machine: 11025
  // (0x2B11) becomes 11 2B 00 00.
  auto put = [&out](int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(out.data(), "RIFF", 4);
  // The RIFF size leaves out its own 8-byte opening: 44 - 8 = 36 bytes of header, plus the
  // samples.
  put(4, samples.size() + 36, 4);
  std::memcpy(out.data() + 8, "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, 1, 2);
  put(24, 11025, 4);
  put(28, 11025, 4);
  put(32, 1, 2);
  put(34, 8, 2);
  std::memcpy(out.data() + 36, "data", 4);
  put(40, samples.size(), 4);
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

// The samples that are not silence (further than 4 steps from 128).
size_t Voiced(const std::vector<uint8_t>& s) {
  // Each comparison adds 0 or 1. The limits themselves, 124 and 132, still count as silence.
  size_t n = 0;
  for (uint8_t v : s) n += v < 124 || v > 132;
  return n;
}

// Quieter than this many 8-bit steps from the middle is silence.
constexpr int kSilentSteps = 1;
bool Silent(uint8_t v) {
  return std::abs(v - 128) <= kSilentSteps;
}

struct Span {
  int from, to;
};

// The silence that sample `at` lies in, kept within [lo, hi).
Span SilenceAround(const std::vector<uint8_t>& s, int at, int lo, int hi) {
  Span span{at, at};
  while (span.from > lo && Silent(s[span.from - 1])) --span.from;
  while (span.to < hi && Silent(s[span.to])) ++span.to;
  return span;
}

// Held in UTF-8 as the source is; users convert them to code page 1252 before translating.
constexpr const char* kSentences[] = {
    "O sol nasceu e o dia está bonito",
    "Você quer imprimir o texto agora",
    "A impressora padrão foi alterada",
    "Programa de impressão formatada",
    "Hoje é sexta feira e amanhã é sábado",
    "Os cães e os gatos brincam no jardim",
    "Não sei se ele vem",
    "Digite o nome do arquivo",
};

// Keys of recorded messages, looked up with MessageText. Samples and Joins both pass over a key
// whose text is empty.
constexpr const char* kCatalogue[] = {
    "IMINIC",   "IMNOMARQ", "IMARQNAO", "IMHABITU", "IMNCOP",   "IMPAGINI", "IMPAGFIN", "IMNUMINI",
    "IMTRIMPA", "IMMUDPAD", "IMTAMFON", "IMFONROD", "IMESPAC",  "IMPRILIN", "IMULTLIN", "IMPRICOL",
    "IMULTCOL", "IMSUGIRO", "IMAUTFOR", "IMSEPSIL", "IMALIDIR", "IMGUARDA", "IMPOSIMP", "IMSEMIMP",
    "IMIMEX",   "IMQUDEPA", "IMIMPAAL", "IMMAIMAT", "IMPREIMP", "IMINIFRM", "IMPULAPG", "IMIMPR",
    "IMFORINV", "IMERRLEI", "IMPROCAN", "IMFIMTRA", "IMERRCRI", "IMINTERR", "IMCONTEU", "IMOPINV",
    "IMCANC",   "IMINIIMP", "IMERRFON",
};

// Letters and blanks, the bytes the speech service hands the synthesiser.
bool WordByte(unsigned char c) {
  return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128;
}

// Only the runs of letters and blanks reach the synthesiser; the speech
// service says digits and punctuation otherwise.
std::string WordRuns(const std::string& cp1252) {
  std::string out;
  for (unsigned char c : cp1252) out += WordByte(c) ? static_cast<char>(c) : ' ';
  return out;
}

struct Sample {
  std::string name, text;  // the text in CP1252
};

// The sample sentences, then the catalogue's messages.
std::vector<Sample> SampleTexts() {
  std::vector<Sample> items;
  int i = 0;
  for (const char* s : kSentences)
    items.push_back({"frase" + std::to_string(++i), platform::Utf8ToCp1252(s)});
  for (const char* key : kCatalogue) {
    std::string text(MessageText(key));
    if (!text.empty()) items.push_back({key, text});
  }
  return items;
}

int Samples(const std::string& dir) {
  platform::MakeDirectories(dir);
  const std::vector<Sample> items = SampleTexts();
  int bad = 0;
  for (const Sample& item : items) {
    g_samples.clear();
    std::string words = WordRuns(item.text);
    SpeakPhonetic(TranslateText(words), Capture);
    int syllables = Syllables(words);
    double ms = g_samples.size() * 1000.0 / 11025;
    double per = syllables ? ms / syllables : 0;
    bool ok = Voiced(g_samples) > g_samples.size() / 4 && per >= 60 && per <= 200;
    bad += !ok;
    std::printf("%-10s %6.0f ms %3d syllables %5.0f ms/syllable %s  %s\n", item.name.c_str(), ms,
                syllables, per, ok ? "ok " : "BAD", platform::Cp1252ToUtf8(item.text).c_str());
    std::vector<uint8_t> file = WaveFile(g_samples);
    std::ofstream(dir + "/" + item.name + ".wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());
  }
  std::printf("%d of %zu outside 60..200 ms per syllable or mostly silent\n", bad, items.size());
  return 0;
}

// Coverage ----------------------------------------------------------------

std::map<std::string, int> g_asked, g_missing, g_lost;
// For each missing unit, the first word of the list that asked for it, as an example in the
// report.
std::map<std::string, std::string> g_first_word;
// Units found at any depth, so one reached only as a replacement still counts as used.
std::set<std::string> g_used;
// The word being spoken, in UTF-8 as read. Coverage sets it and clears g_word_lost before each
// word, as Count has no other way to know which word it is in.
std::string g_word;
bool g_word_lost = false;

// Observer of unit lookups during Coverage. Depth 0 is the unit first asked for; greater depths
// are its replacements. A unit absent at depth 0 whose replacement is found therefore adds to
// g_asked and g_missing, puts the replacement in g_used, and leaves g_lost alone.
void Count(std::string_view name, int depth, UnitOutcome outcome) {
  std::string key(name);
  // Names differing only in ASCII case are counted as one unit.
  for (char& c : key) c = static_cast<char>(platform::AsciiUpper(c));
  if (depth == 0) ++g_asked[key];
  if (outcome == UnitOutcome::kFound) g_used.insert(key);
  if (depth == 0 && outcome != UnitOutcome::kFound) {
    ++g_missing[key];
    // emplace leaves an existing entry alone, which is what keeps the first word.
    g_first_word.emplace(key, g_word);
  }
  if (outcome == UnitOutcome::kLeftOut || outcome == UnitOutcome::kNoise) {
    ++g_lost[key + (outcome == UnitOutcome::kNoise ? " (ruído)" : " (omitida)")];
    g_word_lost = true;
  }
}

// The index is a row of 15-byte records, each a length byte followed by the name. A trailing part
// record is ignored: 32 bytes give two names. A file that cannot be read gives an empty list.
std::vector<std::string> IndexNames(const std::string& path) {
  std::string bytes;
  std::vector<std::string> names;
  if (!platform::ReadWholeFile(path, bytes)) return names;
  for (size_t i = 0; i + 15 <= bytes.size(); i += 15)
    names.push_back(bytes.substr(i + 1, static_cast<unsigned char>(bytes[i])));
  return names;
}

void PrintTop(const char* title, const std::map<std::string, int>& counts) {
  std::vector<std::pair<int, std::string>> v;
  v.reserve(counts.size());
  for (const auto& [name, n] : counts) v.push_back({n, name});
  std::sort(v.rbegin(), v.rend());
  std::printf("%s: %zu distinct, %d requests\n", title, v.size(), [&v] {
    int t = 0;
    for (auto& p : v) t += p.first;
    return t;
  }());
  for (size_t i = 0; i < v.size() && i < 25; ++i)
    std::printf("  %-12s %6d  %s\n", v[i].second.c_str(), v[i].first,
                g_first_word.count(v[i].second) ? g_first_word[v[i].second].c_str() : "");
}

int Coverage(const std::string& list, const std::string& database) {
  std::ifstream in(list);
  if (!in) {
    std::fprintf(stderr, "voicecheck: cannot read %s\n", list.c_str());
    return 1;
  }
  g_keep = false;
  SetUnitObserver(Count);
  std::string line;
  int words = 0, lost_words = 0;
  std::vector<std::string> examples;
  while (std::getline(in, line)) {
    std::string word = platform::Utf8ToCp1252(line);
    if (word.empty()) continue;
    ++words;
    g_word_lost = false;
    g_word = line;
    SpeakPhonetic(TranslateText(word), Capture);
    if (g_word_lost) {
      ++lost_words;
      if (examples.size() < 15) examples.push_back(line + " " + TranslateText(word));
    }
  }
  SetUnitObserver(nullptr);
  int asked = 0;
  for (const auto& [name, n] : g_asked) asked += n;
  std::printf("words translated and assembled: %d\n", words);
  std::printf("units asked for: %d requests, %zu distinct\n", asked, g_asked.size());
  PrintTop("asked for but not in the database (before the replacement chain)", g_missing);
  PrintTop("lost after the replacement chain (left out or noise)", g_lost);
  std::printf("words with a lost unit: %d\n", lost_words);
  for (const std::string& e : examples) std::printf("  %s\n", e.c_str());
  std::vector<std::string> unused;
  std::vector<std::string> names = IndexNames(database);
  for (const std::string& n : names)
    if (!g_used.count(n)) unused.push_back(n);
  std::printf("database units: %zu, never used: %zu\n", names.size(), unused.size());
  for (size_t i = 0; i < unused.size(); ++i)
    std::printf("%s%s", i % 12 ? " " : "\n  ", unused[i].c_str());
  std::printf("\n");
  return 0;
}

// Joins --------------------------------------------------------------------

std::vector<int> g_unit_ends;
std::vector<std::string> g_unit_names;
bool g_unit_lost = false;

void NoteUnitEnd(std::string_view name, int, UnitOutcome outcome) {
  if (outcome == UnitOutcome::kFound) {
    g_unit_ends.push_back(SynthSamplesWritten());
    g_unit_names.emplace_back(name);
  }
  if (outcome == UnitOutcome::kNoise || outcome == UnitOutcome::kLeftOut) g_unit_lost = true;
}

// Level of samples [from, to) in dB of 8-bit steps; quieter than 1.5 steps
// RMS (silence after quantisation) counts as silence, one level.
double Level(const std::vector<uint8_t>& s, int from, int to) {
  // Mean square around the middle value 128. Samples all 10 steps away give 100, or 20 dB; the
  // floor of 2.25 gives about 3.5 dB and keeps log10 from ever seeing zero. The range must not be
  // empty, as its length is the divisor.
  double e = 0;
  for (int i = from; i < to; ++i) e += (s[i] - 128.0) * (s[i] - 128.0);
  return 10 * std::log10(std::max(e / (to - from), 1.5 * 1.5));
}

int LargestStep(const std::vector<uint8_t>& s, int from, int to) {
  int step = 0;
  // Starts at from + 1, so the step leading into the range is not counted; Joins relies on this to
  // keep a join's own step out of the comparison.
  for (int i = from + 1; i < to; ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

// The spectrum of the 40 ms after a word's first silence ends (a stop's
// burst and what follows it), in 16 bands from 300 Hz to 5 kHz, in dB.
std::vector<double> OnsetSpectrum(const std::vector<uint8_t>& s) {
  size_t i = 0;
  while (i < s.size() && Silent(s[i])) ++i;
  std::vector<double> bands;
  for (int k = 0; k < 16; ++k) {
    const double hz = 300 * std::pow(5000.0 / 300, k / 15.0);
    const double w = 2 * M_PI * hz / 11025;
    double re = 0, im = 0;
    for (size_t t = 0; t < 441 && i + t < s.size(); ++t) {
      const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * t / 440);
      re += (s[i + t] - 128.0) * hann * std::cos(w * t);
      im += (s[i + t] - 128.0) * hann * std::sin(w * t);
    }
    bands.push_back(10 * std::log10(re * re + im * im + 1));
  }
  return bands;
}

// Words that differ only in the stop before their r must not sound alike:
// the RMS difference of their onsets' spectra, pair by pair.
void OnsetsApart() {
  const char* words[] = {"prato", "trato", "crato"};
  std::vector<std::vector<double>> spectra;
  for (const char* w : words) {
    g_samples.clear();
    SpeakPhonetic(TranslateText(w), Capture);
    spectra.push_back(OnsetSpectrum(g_samples));
  }
  std::printf("onsets of prato / trato / crato apart, RMS spectral difference:");
  for (size_t a = 0; a < 3; ++a) {
    for (size_t b = a + 1; b < 3; ++b) {
      double d = 0;
      for (size_t k = 0; k < spectra[a].size(); ++k)
        d += (spectra[a][k] - spectra[b][k]) * (spectra[a][k] - spectra[b][k]);
      std::printf(" %s-%s %.1f dB", words[a], words[b], std::sqrt(d / spectra[a].size()));
    }
  }
  std::printf("\n");
}

constexpr int kFrame = 110;  // 10 ms
// A word's last 30 ms die away (the synthesiser's decay before silence):
// a join whose frames reach into them is not a join between two units'
// levels.
constexpr int kDecay = 330;

struct JoinFigures {
  int joins = 0, level_ok = 0, clicks = 0, in_decay = 0, gaps = 0;
  double seconds = 0;                        // of the words measured
  std::vector<double> worst;                 // the larger level difference of each join
  std::map<std::string, int> failing;        // words with a join over 3 dB
  std::map<std::string, int> failing_pairs;  // the units that meet there
};

// The words of a text as the synthesiser gets them, one at a time.
std::vector<std::string> Words(const std::string& cp1252) {
  const std::string runs = WordRuns(cp1252);
  std::vector<std::string> words;
  size_t at = 0;
  while (at < runs.size()) {
    size_t end = runs.find(' ', at);
    if (end == std::string::npos) end = runs.size();
    if (end > at) words.push_back(runs.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The 10 ms frames at each side of the join against the frames beside
// them: the larger of the two level differences, in dB.
double LevelJump(const std::vector<uint8_t>& s, int j) {
  double left = std::abs(Level(s, j - kFrame, j) - Level(s, j - 2 * kFrame, j - kFrame));
  double right = std::abs(Level(s, j, j + kFrame) - Level(s, j + kFrame, j + 2 * kFrame));
  return std::max(left, right);
}

// A click: the sample step at the join is larger than any inside the two
// units it joins.
bool ClicksAt(const std::vector<uint8_t>& s, int start, int j, int next) {
  int step = std::abs(s[j] - s[j - 1]);
  return step > std::max(LargestStep(s, start, j), LargestStep(s, j, next));
}

// Speaks one word and measures each join between two of its units; a word
// that lost a unit has joins the synthesiser never made.
void MeasureWordJoins(const std::string& word, JoinFigures& f) {
  g_samples.clear();
  g_unit_ends.clear();
  g_unit_names.clear();
  g_unit_lost = false;
  const std::string phonetic = TranslateText(word);
  SpeakPhonetic(phonetic, Capture);
  if (g_unit_lost) return;
  const std::vector<uint8_t>& s = g_samples;
  const int n = static_cast<int>(s.size());
  f.seconds += n / 11025.0;
  for (size_t u = 0; u + 1 < g_unit_ends.size(); ++u) {
    const int j = g_unit_ends[u];
    const int start = u ? g_unit_ends[u - 1] : 0, next = g_unit_ends[u + 1];
    if (j <= start || next <= j) continue;
    // A gap at the join: the silence (within a step of the middle) it lies
    // in, 2 to 8 ms long, too short for a stop's closure.
    const Span gap = SilenceAround(s, j, start, next);
    if (gap.to - gap.from >= 22 && gap.to - gap.from <= 88) ++f.gaps;
    if (j - 2 * kFrame < 0 || j + 2 * kFrame > n) continue;
    if (j + 2 * kFrame > n - kDecay) {
      ++f.in_decay;
      continue;
    }
    ++f.joins;
    const double w = LevelJump(s, j);
    f.worst.push_back(w);
    if (w <= 3) {
      ++f.level_ok;
    } else {
      ++f.failing[platform::Cp1252ToUtf8(word) + " " + phonetic];
      ++f.failing_pairs[g_unit_names[u] + "+" + g_unit_names[u + 1]];
    }
    if (ClicksAt(s, start, j, next)) ++f.clicks;
  }
}

// Prints the figures; false when there was no join to measure.
bool ReportJoins(size_t texts, JoinFigures& f) {
  std::sort(f.worst.begin(), f.worst.end());
  std::printf("%zu texts, %d joins inside words\n", texts, f.joins);
  if (f.joins == 0) return false;
  std::printf(
      "frames at both sides within 3 dB of the frames beside them: %d (%.1f %%; goal 97 %%)\n",
      f.level_ok, 100.0 * f.level_ok / f.joins);
  std::printf("larger of the two differences: median %.1f dB, 90th percentile %.1f dB\n",
              f.worst[f.worst.size() / 2], f.worst[f.worst.size() * 9 / 10]);
  std::printf("joins whose sample step is larger than any inside the units beside it: %d\n",
              f.clicks);
  std::printf("joins in a word's final decay, not counted: %d\n", f.in_decay);
  std::printf("gaps of 2-8 ms at joins: %d in %.1f s, %.2f per second (goal: at most 0.2)\n",
              f.gaps, f.seconds, f.seconds > 0 ? f.gaps / f.seconds : 0.0);
  int shown = 0;
  for (const auto& [word, count] : f.failing) {
    if (shown++ < 20) std::printf("  %3d  %s\n", count, word.c_str());
  }
  std::printf("the units that meet there:");
  for (const auto& [pair, count] : f.failing_pairs) std::printf(" %s %d", pair.c_str(), count);
  std::printf("\n");
  return true;
}

int Joins() {
  const std::vector<Sample> texts = SampleTexts();
  JoinFigures f;
  SetUnitObserver(NoteUnitEnd);
  for (const Sample& text : texts)
    for (const std::string& word : Words(text.text)) MeasureWordJoins(word, f);
  SetUnitObserver(nullptr);
  if (!ReportJoins(texts.size(), f)) return 1;
  OnsetsApart();
  return 0;
}

// Phrases ------------------------------------------------------------------

std::vector<int> g_word_ends;
void NoteWordEnd(int samples) {
  g_word_ends.push_back(samples);
}

// The runs of letters and blanks of a text, as the speech service hands
// them to the synthesiser; digits and punctuation end a run.
std::vector<std::string> SpokenRuns(const std::string& cp1252) {
  std::vector<std::string> runs(1);
  for (unsigned char c : cp1252) {
    if (WordByte(c))
      runs.back() += static_cast<char>(c);
    else if (!runs.back().empty())
      runs.emplace_back();
  }
  std::vector<std::string> spoken;
  for (const std::string& r : runs)
    if (r.find_first_not_of(' ') != std::string::npos) spoken.push_back(r);
  return spoken;
}

// Whether the sound of a word's phonetic string begins with a stop, whose
// closure is a silence of its own.
bool BeginsWithStop(const std::string& word) {
  size_t i = word.find_first_not_of("[ /");
  return i != std::string::npos && std::strchr("pbtdkgPBTDKG", word[i]) != nullptr;
}

struct LevelFigures {
  std::vector<double> gaps_ms;       // silence at boundaries before a non-stop
  std::vector<double> stop_gaps_ms;  // silence at boundaries before a stop
  std::vector<double> end_levels;    // % of full scale where a word stops before silence
  std::set<int> sentences_cut;       // sentences with an end above 10 %
  double longest_closure_ms = 0;     // the longest silence inside a word
};

// The words of a phonetic string, each up to the ']' that ends it.
std::vector<std::string> PhoneticWords(const std::string& phonetic) {
  std::vector<std::string> words;
  for (size_t at = 0; at < phonetic.size();) {
    size_t end = phonetic.find(']', at);
    if (end == std::string::npos) end = phonetic.size();
    words.push_back(phonetic.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The longest silence in samples [from, to), in ms: inside a word, the
// closure of one of its stops.
double LongestSilenceMs(const std::vector<uint8_t>& s, int from, int to) {
  double longest = 0;
  for (int i = from; i < to;) {
    if (!Silent(s[i])) {
      ++i;
      continue;
    }
    int j = i;
    while (j < to && Silent(s[j])) ++j;
    longest = std::max(longest, (j - i) * 1000.0 / 11025);
    i = j;
  }
  return longest;
}

// Where the sound of a word stops at sample `end`: the peak of its last
// millisecond, in % of full scale.
double EndLevel(const std::vector<uint8_t>& s, int word_start, int end) {
  constexpr int kEndWindow = 11;  // 1 ms
  int peak = 0;
  for (int i = std::max(word_start, end - kEndWindow); i < end; ++i)
    peak = std::max(peak, std::abs(s[i] - 128));
  return 100.0 * peak / 128;
}

// Speaks one run of words as the speech service hands it over and measures
// each word in it, up to the silence after it.
void MeasureRun(const std::string& run, int sentence, LevelFigures& f) {
  constexpr int kMinSilence = 22;  // 2 ms
  const std::string phonetic = TranslateText(run);
  const std::vector<std::string> words = PhoneticWords(phonetic);
  g_samples.clear();
  g_word_ends.clear();
  SpeakPhonetic(phonetic, Capture);
  const std::vector<uint8_t>& s = g_samples;
  const int n = static_cast<int>(s.size());
  int word_start = 0;
  while (word_start < n && Silent(s[word_start])) ++word_start;
  for (size_t w = 0; w < g_word_ends.size(); ++w) {
    const Span after = SilenceAround(s, std::min(g_word_ends[w], n), word_start, n);
    f.longest_closure_ms =
        std::max(f.longest_closure_ms, LongestSilenceMs(s, word_start, after.from));
    const bool last = w + 1 == g_word_ends.size();
    if (!last) {
      const double ms = (after.to - after.from) * 1000.0 / 11025;
      const bool stop = w + 1 < words.size() && BeginsWithStop(words[w + 1]);
      (stop ? f.stop_gaps_ms : f.gaps_ms).push_back(ms);
    }
    if ((last || after.to - after.from >= kMinSilence) && after.from > word_start) {
      const double level = EndLevel(s, word_start, after.from);
      f.end_levels.push_back(level);
      if (level > 10) f.sentences_cut.insert(sentence);
    }
    word_start = after.to;
  }
}

LevelFigures MeasurePhrases(const std::vector<std::string>& sentences) {
  LevelFigures f;
  SetWordObserver(NoteWordEnd);
  for (size_t k = 0; k < sentences.size(); ++k)
    for (const std::string& run : SpokenRuns(sentences[k])) MeasureRun(run, static_cast<int>(k), f);
  SetWordObserver(nullptr);
  return f;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Phrases(const std::string& list) {
  std::ifstream in(list);
  if (!in) {
    std::fprintf(stderr, "voicecheck: cannot read %s\n", list.c_str());
    return 1;
  }
  std::vector<std::string> sentences;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) sentences.push_back(platform::Utf8ToCp1252(line));
  std::printf("%zu sentences, spoken in runs of words as the speech service cuts them\n",
              sentences.size());
  std::printf(
      "level  boundaries  silence before a non-stop: median / max ms  before a stop: max ms  "
      "longest closure inside a word ms  word ends > 5 %% / > 10 %% / > 30 %% of full scale "
      "(of all)  sentences with an end > 10 %%\n");
  for (int level = 1; level <= 5; ++level) {
    if (!StartLevel(level)) return 1;
    const LevelFigures f = MeasurePhrases(sentences);
    auto above = [&f](double limit) {
      return std::count_if(f.end_levels.begin(), f.end_levels.end(),
                           [limit](double l) { return l > limit; });
    };
    const double max_gap =
        f.gaps_ms.empty() ? 0 : *std::max_element(f.gaps_ms.begin(), f.gaps_ms.end());
    const double max_stop = f.stop_gaps_ms.empty()
                                ? 0
                                : *std::max_element(f.stop_gaps_ms.begin(), f.stop_gaps_ms.end());
    std::printf("%5d  %10zu  %24.1f / %5.1f  %21.1f  %32.1f  %8ld / %ld / %ld (%zu)  %29zu\n",
                level, f.gaps_ms.size() + f.stop_gaps_ms.size(), Median(f.gaps_ms), max_gap,
                max_stop, f.longest_closure_ms, above(5), above(10), above(30), f.end_levels.size(),
                f.sentences_cut.size());
    SynthStop();
  }
  std::printf(
      "goals at level 3: no silence before a non-stop (a few ms where a unit starts on a quiet "
      "wave), none before a stop longer than a natural stop closure (60 ms); no word end above "
      "5 %%\n");
  return 0;
}

// Benchmark ---------------------------------------------------------------

int Bench(const std::string& database_base) {
  const char* base =
      "o programa prepara a impressora e formata o texto com margens e paginas "
      "a leitura das mensagens acontece enquanto o usuario escolhe as opcoes de "
      "impressao e depois confirma que deseja imprimir todas as copias agora ";
  std::string text;
  int words = 0;
  while (words < 1000) {
    for (const char* p = base; *p && words < 1000; ++p) {
      text += *p;
      if (*p == ' ') ++words;
    }
  }
  g_keep = false;
  std::vector<double> runs;
  size_t phonetic_size = 0;
  for (int i = 0; i < 21; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    std::string phonetic = TranslateText(text);
    SpeakPhonetic(phonetic, Capture);
    auto t1 = std::chrono::steady_clock::now();
    phonetic_size = phonetic.size();
    runs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(runs.begin(), runs.end());
  std::string ind, dif;
  platform::ReadWholeFile(database_base + ".IND", ind);
  platform::ReadWholeFile(database_base + ".DIF", dif);
  std::printf(
      "1000 words (%zu characters, phonetic string %zu): translate and assemble "
      "median %.2f ms, best %.2f ms, worst %.2f ms over %zu runs (goal: under 8 ms)\n",
      text.size(), phonetic_size, runs[runs.size() / 2], runs.front(), runs.back(), runs.size());
  std::printf("database %s: index %zu bytes (%zu units), samples %zu bytes, %.1f s of sound\n",
              database_base.c_str(), ind.size(), ind.size() / 15, dif.size(), dif.size() / 11025.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetDataDirectoryFallback(FOLIANTE_DATA_DIR);
  std::vector<std::string> args(argv + 1, argv + argc);
  int level = 3;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--nivel") {
      level = std::atoi(args[i + 1].c_str());
      args.erase(args.begin() + i, args.begin() + i + 2);
      break;
    }
  }
  if (args.empty()) {
    std::fprintf(
        stderr,
        "usage: voicecheck [--nivel N] amostras DIR | cobertura FILE | juncoes | frases FILE | "
        "bench\n");
    return 2;
  }
  if (!StartLevel(level)) return 1;
  const std::string ini = platform::DataDirectory() + "/audira.ini.padrao";
  const std::string database =
      platform::DataDirectory() + "/som/difones/" +
      platform::GetProfileString(ini, "SINTETIZADOR", "DIFONES" + std::to_string(level), "");
  int rc = 2;
  if (args[0] == "amostras" && args.size() == 2) rc = Samples(args[1]);
  if (args[0] == "cobertura" && args.size() == 2) rc = Coverage(args[1], database + ".IND");
  if (args[0] == "bench") rc = Bench(database);
  if (args[0] == "juncoes") rc = Joins();
  if (args[0] == "frases" && args.size() == 2) rc = Phrases(args[1]);
  SynthStop();
  return rc;
}
