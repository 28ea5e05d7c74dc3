// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice's phonemes against espeak-ng's Brazilian Portuguese, word
// by word, over 2000 words drawn at random (fixed seed) from Debian's
// Brazilian word list (package wbrazilian). espeak-ng's phoneme codes are
// written in the voice's names; a word agrees when both give the same
// phonemes and stress the same vowel. Only the notation is brought
// together (espeak-ng's nasal codas, its glides written as vowels, the
// nasal e's glide), never a sound. Skipped when the list is not installed.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "ptfront/pronounce.h"
#include "tests/support/espeak_agreement_support.h"

namespace {

using espeak_agreement::kSample;
using espeak_agreement::kWordList;

struct Phone {
  std::string name;
  bool stressed = false;
};
using Phones = std::vector<Phone>;

bool IsVowel(const std::string& p) {
  static const char* const kVowels[] = {"a", "6",  "e",  "E",  "i",  "o", "O",
                                        "u", "6~", "e~", "i~", "o~", "u~"};
  return std::any_of(std::begin(kVowels), std::end(kVowels),
                     [&p](const char* v) { return p == v; });
}
bool IsGlide(const std::string& p) {
  return p == "j" || p == "w" || p == "j~" || p == "w~";
}
std::string Nasal(const std::string& p) {
  return p.back() == '~' || !(IsVowel(p) || IsGlide(p)) ? p : (p == "a" ? "6" : p) + "~";
}

// espeak-ng's codes, longest first, and the voice's names for them; "N"
// (a nasal coda) and "j" stay as they are for the steps below. espeak-ng's
// "r" is the r that ends a word before a pause, the voice's "R".
struct Code {
  const char* espeak;
  const char* ours;
};
constexpr Code kCodes[] = {
    {"tS", "tS"}, {"dZ", "dZ"}, {"n^", "J"},  {"&~", "6~"}, {"e~", "e~"}, {"i~", "i~"},
    {"I~", "i~"}, {"o~", "o~"}, {"u~", "u~"}, {"U~", "u~"}, {"@-", ""},   {"&", "6"},
    {"a", "a"},   {"E", "E"},   {"e", "e"},   {"i", "i"},   {"I", "i"},   {"y", "i"},
    {"O", "O"},   {"o", "o"},   {"u", "u"},   {"U", "u"},   {"*", "r"},   {"r", "R"},
    {"R", "r"},   {"x", "R"},   {"N", "N"},   {"j", "j"},   {"w", "w"},   {"p", "p"},
    {"b", "b"},   {"t", "t"},   {"d", "d"},   {"k", "k"},   {"g", "g"},   {"f", "f"},
    {"v", "v"},   {"s", "s"},   {"z", "z"},   {"S", "S"},   {"Z", "Z"},   {"m", "m"},
    {"n", "n"},   {"l", "l"},   {"L", "L"},   {"@", ""},
};

// The code of kCodes that `x` holds at `i`, the longest first; none for
// stress, syllable and word marks.
const Code* CodeAt(const std::string& x, size_t i) {
  for (const Code& c : kCodes)
    if (x.compare(i, std::strlen(c.espeak), c.espeak) == 0) return &c;
  return nullptr;
}

// espeak-ng's codes for a word in the voice's names, one phone each, with
// its stress mark on the vowel after it.
Phones ReadEspeakCodes(const std::string& utf8) {
  const void* text = utf8.c_str();
  const char* codes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, 0);
  const std::string x = codes ? codes : "";
  Phones raw;
  bool stress_next = false;
  for (size_t i = 0; i < x.size();) {
    if (x[i] == '\'') {
      stress_next = true;
      ++i;
      continue;
    }
    const Code* found = CodeAt(x, i);
    if (!found) {
      ++i;
      continue;
    }
    const std::string code = found->espeak;
    i += code.size();
    if (!*found->ours) continue;
    Phone p{found->ours};
    // A vowel code right after a vowel is its glide (pai, mau).
    const bool after_vowel = !raw.empty() && IsVowel(raw.back().name) && !stress_next;
    if (after_vowel && (code == "I" || code == "y")) p.name = "j";
    if (after_vowel && code == "U") p.name = "w";
    if (after_vowel && (code == "I~" || code == "U~")) p.name = code == "I~" ? "j~" : "w~";
    if (stress_next && IsVowel(p.name)) {
      p.stressed = true;
      stress_next = false;
    }
    raw.push_back(p);
  }
  return raw;
}

// A nasal coda makes the vowel before it nasal, and the glides between.
void NasaliseBeforeCoda(Phones& out) {
  for (size_t k = out.size(); k-- > 0 && (IsVowel(out[k].name) || IsGlide(out[k].name));) {
    out[k].name = Nasal(out[k].name);
    if (IsVowel(out[k].name)) break;
  }
}

// espeak-ng's phones written as the voice writes them: lh, the l that
// closes a syllable, nasal codas and nasal glides.
Phones InOurNotation(const Phones& raw) {
  Phones out;
  for (size_t i = 0; i < raw.size(); ++i) {
    Phone p = raw[i];
    const bool last = i + 1 == raw.size();
    const bool before_consonant = last || !(IsVowel(raw[i + 1].name) || IsGlide(raw[i + 1].name));
    // l and the glide j is lh; l closing a syllable is said w.
    if (p.name == "l" && !last && raw[i + 1].name == "j") {
      out.push_back({"L"});
      ++i;
      continue;
    }
    if (p.name == "l" && before_consonant) p.name = "w";
    // A nasal coda (N, or m and n closing a syllable) makes the vowel and
    // glide before it nasal.
    const bool coda =
        p.name == "N" || ((p.name == "m" || p.name == "n") && before_consonant && !out.empty() &&
                          (IsVowel(out.back().name) || IsGlide(out.back().name)));
    if (coda) {
      NasaliseBeforeCoda(out);
      continue;
    }
    if (p.name == "N") continue;
    // A glide after a nasal vowel is nasal (mãe), and a nasal glide makes
    // the vowel before it nasal (mão).
    if (IsGlide(p.name) && !out.empty() && out.back().name.back() == '~') p.name = Nasal(p.name);
    if ((p.name == "j~" || p.name == "w~") && !out.empty() && IsVowel(out.back().name))
      out.back().name = Nasal(out.back().name);
    out.push_back(p);
  }
  return out;
}

Phones EspeakPhones(const std::string& utf8) {
  return InOurNotation(ReadEspeakCodes(utf8));
}

Phones OurPhones(const std::string& utf8) {
  const std::string word = platform::Cp1252UpperText(platform::Utf8ToCp1252(utf8));
  const std::string exception = ptfront::ApplyWordExceptions(word);
  std::vector<std::string> lines;
  const bool unstressed = exception.size() <= 2;
  ptfront::ConvertWord(exception, unstressed ? 0 : ptfront::FindStress(exception), lines);
  Phones out;
  for (std::string line : lines) {
    if (line.empty()) continue;
    Phone p;
    if (line[0] == '>') {
      p.stressed = true;
      line.erase(0, 1);
    }
    if (!line.empty() && line[0] == '\xA8') line.erase(0, 1);
    // A word's final r and s, as before a pause.
    p.name = line == "r2" ? "R" : line == "s2" ? "s" : line;
    out.push_back(p);
  }
  return out;
}

// The nasal e's glide is written by one side and not the other in the same
// places (sempre, tempo); it is left out of both.
Phones WithoutNasalEGlide(Phones p) {
  for (size_t i = 1; i < p.size(); ++i)
    if (p[i].name == "j~" && p[i - 1].name == "e~") p.erase(p.begin() + long(i--));
  return p;
}

bool Same(const Phones& a, const Phones& b, bool compare_stress) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || (compare_stress && a[i].stressed != b[i].stressed)) return false;
  return true;
}

std::string Shown(const Phones& p) {
  std::string s;
  for (const Phone& x : p)
    s += (s.empty() ? "" : " ") + std::string(x.stressed ? "'" : "") + x.name;
  return s;
}

// The kinds of difference that remain, each with its judgement. A word
// whose phonemes differ in one place only is put under the kind of that
// place; the words are still counted as differing.
struct Kind {
  const char* name;
  bool (*matches)(const Phone& ours, const Phone& theirs);
};
bool StressedNasal(const Phone& o, const Phone& t) {
  return o.stressed && o.name.size() == 2 && o.name[1] == '~' && t.name == o.name.substr(0, 1);
}
bool OpenClosed(const Phone& o, const Phone& t) {
  return (o.name == "e" && t.name == "E") || (o.name == "E" && t.name == "e") ||
         (o.name == "o" && t.name == "O") || (o.name == "O" && t.name == "o");
}
bool GlideOrVowel(const Phone& o, const Phone& t) {
  return (o.name == "i" && t.name == "j") || (o.name == "j" && t.name == "i") ||
         (o.name == "u" && t.name == "w") || (o.name == "w" && t.name == "u");
}
bool PretonicNasal(const Phone& o, const Phone& t) {
  return !o.stressed && t.name.size() == 2 && t.name[1] == '~' && o.name == t.name.substr(0, 1);
}
bool XSound(const Phone& o, const Phone& t) {
  return (o.name == "S" || o.name == "s" || o.name == "z") &&
         (t.name == "S" || t.name == "s" || t.name == "z");
}
constexpr Kind kKinds[] = {
    {"a stressed vowel before a nasal onset (-emos, calcinas, fome): nasal in the Brazilian norm, "
     "as ours; espeak-ng writes it nasal only for a",
     StressedNasal},
    {"open or closed e and o that the spelling does not show (proteges, acertam, provera): verb "
     "forms the rules cannot tell apart; words that matter go in the exceptions",
     OpenClosed},
    {"a vowel or its glide in a hiatus (parodio, viuvemos, arruinei): either is heard as the "
     "same word",
     GlideOrVowel},
    {"an unstressed vowel before a nasal onset that espeak-ng makes nasal (manganês, libanês): "
     "oral in the Brazilian norm, as ours",
     PretonicNasal},
    {"x, s or z where the spelling does not tell (inexistir, trouxer): the rules follow the "
     "common case; words that matter go in the exceptions",
     XSound},
};

// Single words whose difference has no kind of its own, judged one by one.
struct Judged {
  const char* word;
  const char* why;
};
constexpr Judged kJudgedWords[] = {
    {"aproximemo",
     "x of próximo as s (espeak-ng) or ch (ours): s is right; the stressed nasal e "
     "is the norm"},
    {"viuvemos", "iu as i + glide or glide + u, and the stressed nasal e: both heard as the word"},
    {"trouxer", "x of trouxe is s and its e closed: espeak-ng is right on the x, ours on the e"},
    {"coadjuvastes", "d and j apart (ours) or one affricate (espeak-ng): the same sounds"},
    {"axial", "x as ks (espeak-ng) is right; the rules keep ch after a before i (faxina, Caxias)"},
    {"vândalos", "an unstressed a after the stress is closed (espeak-ng); ours open"},
    {"liquidam", "liquidar with or without the u said: both Brazilian"},
};

// The kind that every place where two transcriptions of equal length differ
// belongs to, or none.
const Kind* KindOf(const Phones& a, const Phones& b) {
  if (a.size() != b.size()) return nullptr;
  for (const Kind& k : kKinds) {
    bool all = true;
    for (size_t i = 0; i < a.size() && all; ++i)
      all = a[i].name == b[i].name || k.matches(a[i], b[i]);
    if (all) return &k;
  }
  return nullptr;
}

TEST(EspeakAgreement, MostWordsHaveTheSamePhonemesAndStress) {
  std::vector<std::string> words;
  if (!espeak_agreement::ReadWordList(words))
    GTEST_SKIP() << kWordList << " not installed (package wbrazilian)";
  ASSERT_GT(words.size(), kSample);
  espeak_agreement::DrawSample(words, 28);

  ASSERT_TRUE(espeak_agreement::StartBrazilianEspeak(0));
  const std::string data = FOLIANTE_SOURCE_DIR "/data/mbrola/portug.";
  ASSERT_TRUE(ptfront::LoadPronunciation(data + "nrl", data + "exc"));

  int compared = 0, same = 0, same_sounds = 0;
  std::map<std::string, std::vector<std::string>> differences;
  for (const std::string& word : words) {
    const Phones ours = WithoutNasalEGlide(OurPhones(word));
    const Phones theirs = WithoutNasalEGlide(EspeakPhones(word));
    const bool stressed =
        std::any_of(ours.begin(), ours.end(), [](const Phone& p) { return p.stressed; });
    ++compared;
    if (Same(ours, theirs, false)) ++same_sounds;
    if (Same(ours, theirs, stressed)) {
      ++same;
      continue;
    }
    const Kind* k = KindOf(ours, theirs);
    std::string kind = Same(ours, theirs, false) ? "stress only" : k ? k->name : "not judged";
    for (const Judged& j : kJudgedWords)
      if (word == j.word) kind = std::string("judged: ") + j.why;
    differences[kind].push_back(word + ": " + Shown(ours) + " / " + Shown(theirs));
  }
  ptfront::ReleaseRules();
  espeak_Terminate();
  const double share = 100.0 * same / compared;
  std::printf(
      "%d of %d words the same, phonemes and stress (%.1f %%); phonemes alone %d "
      "(%.1f %%)\nwords that differ (ours / espeak-ng), by kind:\n",
      same, compared, share, same_sounds, 100.0 * same_sounds / compared);
  for (const auto& [kind, list] : differences) {
    std::printf("%zu: %s\n", list.size(), kind.c_str());
    for (const std::string& d : list) std::printf("    %s\n", d.c_str());
  }
  EXPECT_GE(share, 85.0);
}

}  // namespace
