// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in voice's phonetic strings against espeak-ng's Brazilian
// Portuguese, word by word, over 2000 words drawn at random (fixed seed)
// from Debian's Brazilian word list (package wbrazilian). Both sides are
// brought to one broad transcription by the tables below, which keep what
// a listener tells apart (open and closed e and o, the nasal or reduced a,
// tap and strong r, the consonants) and drop what the two write differently
// for one sound (stress, glides against vowels, nasal codas). Skipped when
// the list is not installed.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "diphone/translate.h"
#include "platform/text.h"
#include "tests/support/espeak_agreement_support.h"

namespace {

using espeak_agreement::kSample;
using espeak_agreement::kWordList;

using Broad = std::vector<std::string>;

// Our units: consonants (digraphs first) and vowels with their marks.
struct Sound {
  const char* ours;
  const char* broad;
};
constexpr Sound kOurConsonants[] = {
    {"tch", "tS"}, {"dj", "dZ"}, {"nh", "N"}, {"lh", "L"}, {"rr", "R"}, {"x", "S"}, {"j", "Z"},
    {"p", "p"},    {"b", "b"},   {"t", "t"},  {"d", "d"},  {"k", "k"},  {"g", "g"}, {"f", "f"},
    {"v", "v"},    {"s", "s"},   {"z", "z"},  {"m", "m"},  {"n", "n"},  {"l", "l"}, {"r", "r"},
};
constexpr Sound kOurVowels[] = {
    {"a^", "&"}, {"a~", "&"}, {"e^", "e"}, {"e~", "e"}, {"i^", "i"}, {"i~", "i"},
    {"o^", "o"}, {"o~", "o"}, {"u^", "u"}, {"u~", "u"}, {"a", "a"},  {"e", "E"},
    {"i", "i"},  {"o", "O"},  {"u", "u"},  {"y", "i"},  {"w", "u"},
};

// espeak-ng's phoneme names (the vowel letters of a diphthong are read one
// by one, "~" belonging to the letter before it).
constexpr Sound kEspeakConsonants[] = {
    {"tS", "tS"}, {"dZ", "dZ"}, {"n^", "N"}, {"L", "L"},  {"x", "R"}, {"*", "r"},  {"R", "r"},
    {"r", "r"},   {"S", "S"},   {"Z", "Z"},  {"p", "p"},  {"b", "b"}, {"t", "t"},  {"d", "d"},
    {"k", "k"},   {"g", "g"},   {"f", "f"},  {"v", "v"},  {"s", "s"}, {"s#", "s"}, {"z", "z"},
    {"m", "m"},   {"n", "n"},   {"l", "l"},  {"N", "N~"},
};
constexpr Sound kEspeakVowels[] = {
    {"&~", "&"}, {"e~", "e"}, {"i~", "i"}, {"o~", "o"}, {"u~", "u"}, {"U~", "u"},
    {"I~", "i"}, {"j~", "i"}, {"w~", "u"}, {"a", "a"},  {"&", "&"},  {"E", "E"},
    {"e", "e"},  {"i", "i"},  {"I", "i"},  {"y", "i"},  {"j", "i"},  {"O", "O"},
    {"o", "o"},  {"u", "u"},  {"U", "u"},  {"w", "u"},
};

// Words where we judge espeak-ng wrong, with what is said instead; they are
// left out of the count.
struct Disagreement {
  const char* word;
  const char* why;
};
constexpr Disagreement kEspeakWrong[] = {
    {"palerma", "the stressed e is open, as in terno and verso; espeak-ng says it closed"},
    {"distinguíreis", "the u of gui in distinguir is not said; espeak-ng says it"},
    {"liquidará", "Brazilians say liquidar without the u of qui; espeak-ng says it"},
    {"sôfrega",
     "the e after the stressed syllable of a proparoxytone is closed; espeak-ng opens it"},
};

bool IsBroadVowel(const std::string& s) {
  return s == "a" || s == "&" || s == "E" || s == "e" || s == "i" || s == "O" || s == "o" ||
         s == "u";
}

// The sound of `table` that `text` holds at `i`, the first that matches:
// its broad form is added and `i` moves past it.
template <size_t N>
bool TakeSound(const Sound (&table)[N], const std::string& text, size_t& i, Broad& out) {
  for (const Sound& s : table) {
    const size_t n = std::strlen(s.ours);
    if (text.compare(i, n, s.ours) == 0) {
      out.push_back(s.broad);
      i += n;
      return true;
    }
  }
  return false;
}

Broad OursBroad(const std::string& phonetic) {
  Broad out;
  std::string units;
  for (char c : phonetic)
    if (c != '[' && c != ']' && c != '/' && c != ' ')
      units += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (size_t i = 0; i < units.size();) {
    const bool found =
        TakeSound(kOurVowels, units, i, out) || TakeSound(kOurConsonants, units, i, out);
    if (!found) out.push_back(std::string("?") + units[i++]);
  }
  return out;
}

std::vector<std::string> g_events;
int Collect(short*, int, espeak_EVENT* e) {
  for (; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type != espeakEVENT_PHONEME) continue;
    char name[9] = {};
    std::memcpy(name, e->id.string, 8);
    if (name[0] != ';' && name[0] != '_') g_events.push_back(name);
  }
  return 0;
}

// espeak-ng's phoneme events for a word in the broad transcription, one
// sound each, as espeak-ng writes them.
Broad ReadEspeakBroad(const std::string& utf8) {
  g_events.clear();
  espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
               nullptr);
  espeak_Synchronize();
  Broad out;
  for (size_t k = 0; k < g_events.size(); ++k) {
    const std::string& p = g_events[k];
    if (p == "@-" || p == "@") continue;  // the vowel heard inside a cluster
    // l and the glide j is our lh (filho).
    if (p == "l" && k + 1 < g_events.size() && g_events[k + 1] == "j") {
      out.push_back("L");
      ++k;
      continue;
    }
    const auto consonant = std::find_if(std::begin(kEspeakConsonants), std::end(kEspeakConsonants),
                                        [&p](const Sound& s) { return p == s.ours; });
    if (consonant != std::end(kEspeakConsonants)) {
      out.push_back(consonant->broad);
      continue;
    }
    for (size_t i = 0; i < p.size();) {
      const bool vowel = TakeSound(kEspeakVowels, p, i, out);
      if (!vowel) out.push_back("?" + p.substr(i++, 1));
    }
  }
  return out;
}

// espeak-ng's broad transcription written as our rules write it: a final l
// is heard as u; a nasal coda (N, or m and n before a consonant) only marks
// the vowel before it nasal, and after e the glide espeak-ng writes with it
// is that nasal e.
Broad InOurNotation(const Broad& theirs) {
  Broad cooked;
  for (size_t i = 0; i < theirs.size(); ++i) {
    const std::string& s = theirs[i];
    const bool last = i + 1 == theirs.size();
    const bool coda =
        s == "N~" || ((s == "m" || s == "n") && !last && !IsBroadVowel(theirs[i + 1]));
    if (coda) {
      if (cooked.size() >= 2 && cooked.back() == "i" && cooked[cooked.size() - 2] == "e")
        cooked.pop_back();
      continue;
    }
    // espeak-ng does not write the i Brazilians say between a stop and a
    // consonant other than r and l (advogado, ritmo, pneu, opção); it is put
    // back, as our rules write it.
    const bool stop = s == "p" || s == "b" || s == "t" || s == "d" || s == "k" || s == "g";
    if (stop && !last && !IsBroadVowel(theirs[i + 1]) && theirs[i + 1] != "r" &&
        theirs[i + 1] != "l" && theirs[i + 1] != "N~") {
      cooked.push_back(s == "t" ? "tS" : s == "d" ? "dZ" : s);
      cooked.push_back("i");
      continue;
    }
    if (s == "l" && last) {
      cooked.push_back("u");
      continue;
    }
    cooked.push_back(s);
  }
  return cooked;
}

Broad EspeakBroad(const std::string& utf8) {
  return InOurNotation(ReadEspeakBroad(utf8));
}

// A first unstressed e before s (estar, escola, expandir) is said [i] in
// most of Brazil and [e] in some of it; espeak-ng writes e, our rules i. The
// comparison counts them as one.
Broad WithFirstEsAsIs(Broad b) {
  if (b.size() >= 2 && b[0] == "e" && (b[1] == "s" || b[1] == "z" || b[1] == "S")) b[0] = "i";
  return b;
}

std::string Shown(const Broad& b) {
  std::string s;
  for (const std::string& p : b) s += p;
  return s;
}

// Our nasal e before a glide, written "e~y", is the nasal e.
Broad WithoutNasalGlide(const std::string& phonetic, Broad b) {
  size_t count = 0;
  for (size_t at = phonetic.find("e~y"); at != std::string::npos; at = phonetic.find("e~y", at + 1))
    ++count;
  for (size_t at = phonetic.find("E~y"); at != std::string::npos; at = phonetic.find("E~y", at + 1))
    ++count;
  // From the end, where the nasal e of -em stands: an oral ei before it
  // (despenteiem) keeps its glide.
  for (size_t i = b.size(); count > 0 && i >= 2; --i) {
    if (b[i - 2] == "e" && b[i - 1] == "i") {
      b.erase(b.begin() + static_cast<long>(i) - 1);
      --count;
    }
  }
  return b;
}

TEST(EspeakAgreement, MostWordsHaveTheSameBroadTranscription) {
  std::vector<std::string> words;
  if (!espeak_agreement::ReadWordList(words))
    GTEST_SKIP() << kWordList << " not installed (package wbrazilian)";
  ASSERT_GT(words.size(), kSample);
  espeak_agreement::DrawSample(words, 18);

  ASSERT_TRUE(espeak_agreement::StartBrazilianEspeak(espeakINITIALIZE_PHONEME_EVENTS));
  espeak_SetSynthCallback(Collect);
  ASSERT_TRUE(LoadRules(FOLIANTE_SOURCE_DIR "/data/regras.rgr"));
  ASSERT_TRUE(LoadExceptions(FOLIANTE_SOURCE_DIR "/data/portug.exc"));

  int compared = 0, same = 0;
  std::vector<std::string> differences;
  for (const std::string& word : words) {
    if (std::any_of(std::begin(kEspeakWrong), std::end(kEspeakWrong),
                    [&word](const Disagreement& d) { return word == d.word; }))
      continue;
    const std::string phonetic = TranslateText(platform::Utf8ToCp1252(word));
    const Broad ours = WithFirstEsAsIs(WithoutNasalGlide(phonetic, OursBroad(phonetic)));
    const Broad theirs = WithFirstEsAsIs(EspeakBroad(word));
    ++compared;
    if (ours == theirs)
      ++same;
    else
      differences.emplace_back(word)
          .append(" ")
          .append(phonetic)
          .append(" ")
          .append(Shown(ours))
          .append(" / ")
          .append(Shown(theirs));
  }
  FreeRules();
  espeak_Terminate();
  const double share = 100.0 * same / compared;
  std::string shown;
  for (size_t i = 0; i < differences.size() && i < 60; ++i) shown += "\n  " + differences[i];
  std::printf("%d of %d words the same (%.1f %%); the first that differ (ours / espeak-ng):%s\n",
              same, compared, share, shown.c_str());
  EXPECT_GE(share, 95.0) << "words that differ (ours / espeak-ng), the first of them:" << shown;
}

}  // namespace
