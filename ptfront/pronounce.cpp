// SPDX-License-Identifier: GPL-3.0-or-later
// Letter-to-sound conversion. Rules are kept in one chain per first letter
// of their match, in file order; the exceptions are a sorted table searched
// by halving.
#include "ptfront/pronounce.h"

#include <algorithm>
#include <array>

#include "platform/text.h"
#include "ptfront/text_lines.h"

namespace ptfront {
namespace {

// The front end reads the accented letters of Portuguese and Spanish.
using platform::IsPortugueseOrSpanishConsonant;
using platform::IsPortugueseOrSpanishVowel;

// A line such as "%(CH)A=x | note" gives left "%", match "CH", right "A" and phonemes "x".
// ConvertWord upper-cases the word but LoadRules keeps the rule text as written, so a match in
// lower-case letters finds nothing.
struct Rule {
  std::string left, match, right, phonemes;
};
// Chains for the codes 32..255, by the first character of the match.
std::array<std::vector<Rule>, 256> g_chains;
int g_rule_count = 0;

// Both strings are upper case, because LoadExceptions converts the whole line before splitting it.
struct Exception {  // a whole-word replacement ("palavra_alias")
  std::string key, replacement;
};
// Sorted by key when LoadExceptions returns. FindException searches by halving, so an entry added
// later needs another sort.
std::vector<Exception> g_exceptions;
constexpr size_t kMaxExceptions = 15000;

// Upper-case CP1252 codes, as ConvertWord matches in upper case: E, I, É and Í. Ê is not in the
// set, so '+' refuses it.
bool IsFrontVowel(unsigned char c) {
  return c == 'E' || c == 'I' || c == 0xC9 || c == 0xCD;
}
// A, O, Á, Â, Ó and Ô; U belongs neither here nor to the front vowels.
bool IsBackVowel(unsigned char c) {
  return c == 'A' || c == 'O' || c == 0xC1 || c == 0xC2 || c == 0xD3 || c == 0xD4;
}
bool IsLiquidNasal(unsigned char c) {
  return c == 'L' || c == 'M' || c == 'N' || c == 'R' || c == 'Z';
}

// One mark of a right context against the letter at `k` (none past the
// end); `k` moves past the letters the mark takes.
bool RightMarkHolds(char p, std::string_view word, size_t& k) {
  const bool letter = k < word.size();
  const unsigned char c = letter ? static_cast<unsigned char>(word[k]) : 0;
  switch (p) {
    case '#':
      if (!letter || !IsPortugueseOrSpanishVowel(c)) return false;
      ++k;
      return true;
    case '%':
      return !letter;
    case '&':
      if (!letter || !IsLiquidNasal(c)) return false;
      ++k;
      return true;
    case '*':
      return letter && IsPortugueseOrSpanishConsonant(c) && c != 'L' && c != 'R';
    case '+':
      if (!letter || !IsFrontVowel(c)) return false;
      ++k;
      return true;
    case '[':
      return !letter || (IsPortugueseOrSpanishConsonant(c) && c != 'H');
    case '\\':
      if (letter && c == 'S') ++k;
      return true;
    default:
      if (!letter || static_cast<char>(c) != p) return false;
      ++k;
      return true;
  }
}

// "'" in either context holds when the match begins at the stressed letter:
// a vowel is said one way stressed and another way unstressed.
bool RightHolds(std::string_view pattern, std::string_view word, size_t k, bool stressed) {
  for (const char p : pattern) {
    if (p == '\'') {
      if (!stressed) return false;
    } else if (!RightMarkHolds(p, word, k)) {
      return false;
    }
  }
  return true;
}

// One mark of a left context against the letter before `k` (none at the
// start); `k` moves back past the letters the mark takes.
bool LeftMarkHolds(char p, std::string_view word, size_t& k) {
  const bool letter = k > 0;
  const unsigned char c = letter ? static_cast<unsigned char>(word[k - 1]) : 0;
  switch (p) {
    case '#':
      if (!letter || !IsPortugueseOrSpanishVowel(c)) return false;
      --k;
      return true;
    case '%':
      return !letter;
    case ']':
      if (!letter || !IsBackVowel(c)) return false;
      --k;
      return true;
    case '_':
      if (letter) {
        if (!IsPortugueseOrSpanishVowel(c)) return false;
        --k;
      }
      return true;
    case '|':
      if (!letter || (c != 'N' && c != 'R' && c != 'S')) return false;
      --k;
      return true;
    default:
      if (!letter || static_cast<char>(c) != p) return false;
      --k;
      return true;
  }
}

// `k` is the number of letters before the match.
bool LeftHolds(std::string_view pattern, std::string_view word, size_t k, bool stressed) {
  for (auto it = pattern.rbegin(); it != pattern.rend(); ++it) {
    if (*it == '\'') {
      if (!stressed) return false;
    } else if (!LeftMarkHolds(*it, word, k)) {
      return false;
    }
  }
  return true;
}

// Needs the sorted table. Of entries with the same key it finds the first; the pointer is good
// until the exceptions are loaded again.
const Exception* FindException(std::string_view key) {
  const auto it =
      std::lower_bound(g_exceptions.begin(), g_exceptions.end(), key,
                       [](const Exception& e, std::string_view k) { return e.key < k; });
  return it != g_exceptions.end() && it->key == key ? &*it : nullptr;
}

bool IsKeptPunctuation(unsigned char c) {
  return c == ' ' || c == '!' || c == '(' || c == ')' || c == ',' || c == '.' || c == ':' ||
         c == ';' || c == '?';
}

// á, â, é, ê, í, ó, ô, ú: the accents that mark the stress.
bool IsAcuteOrCircumflex(unsigned char c) {
  switch (c) {
    case 0xE1:
    case 0xE2:
    case 0xE9:
    case 0xEA:
    case 0xED:
    case 0xF3:
    case 0xF4:
    case 0xFA:
      return true;
    default:
      return false;
  }
}
// Those, à, and the vowels with a tilde.
bool IsAccentedVowel(unsigned char c) {
  return IsAcuteOrCircumflex(c) || c == 0xE0 || c == 0xE3 || c == 0xF5;
}

// The place (1-based) of the last letter of the word that `is` holds for,
// 0 for none.
int LastPlaceOf(std::string_view word, bool (*is)(unsigned char)) {
  for (size_t i = word.size(); i >= 1; --i)
    if (is(static_cast<unsigned char>(word[i - 1]))) return static_cast<int>(i);
  return 0;
}

bool IsPlainVowel(char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'w' || c == 'y' ||
         static_cast<unsigned char>(c) == 0xFC;
}
bool IsAEO(char c) {
  return c == 'a' || c == 'e' || c == 'o';
}

// Where the reading of a word without accents stands, from its end to its
// start.
enum class Ending {
  kEnd,                // the last letters: a final s passes
  kFinalConsonant,     // any other final consonant: the last vowel is stressed
  kFinalNasal,         // a final m, or the n of -ns
  kFinalVowel,         // a final a, e or o (or the one before -m)
  kUBeforeFinal,       // a u before that vowel (rua, água)
  kSyllableBefore,     // the consonants before the final vowel
  kIOrUBefore,         // an i or u of the syllable before
  kUBeforeIOrU,        // a u before that i or u (fluido)
  kFinalU,             // a final u
  kFinalI,             // a final i
  kUBeforeFinalI,      // a u before the final i
  kVowelBeforeFinalI,  // an a, e or o before the final i (pai, lei)
};
// `candidate` is the letter stressed if the word begins right before the
// next letter read.
struct StressScan {
  Ending state = Ending::kEnd;
  int candidate = 0;
};
constexpr int kUndecided = -1;

// The letter `c` at `i` (1-based) in the states of a word's last letters:
// the stressed letter, or kUndecided to read on.
int ReadEnd(StressScan& scan, std::string_view word, char c, int i) {
  switch (scan.state) {
    case Ending::kEnd:
      if (IsAEO(c)) {
        scan.candidate = i;
        scan.state = Ending::kFinalVowel;
      } else if (c == 'i') {
        scan.candidate = i;
        scan.state = Ending::kFinalI;
      } else if (c == 'u') {
        scan.candidate = i;
        scan.state = Ending::kFinalU;
      } else if (c == 'm' || (c == 'n' && size_t(i) < word.size())) {
        // A final -ns is the plural of -m (homem, homens; jovens, itens):
        // stressed as -m is, or every such plural would take the stress on
        // its last syllable.
        scan.state = Ending::kFinalNasal;
      } else if (c != 's') {
        scan.state = Ending::kFinalConsonant;
      }
      return kUndecided;
    case Ending::kFinalConsonant:
      return IsPlainVowel(c) ? i : kUndecided;
    default:  // Ending::kFinalNasal
      if (c == 'i' || c == 'o' || c == 'u') return i;
      if (c == 'a' || c == 'e') {
        scan.candidate = i;
        scan.state = Ending::kFinalVowel;
      } else {
        scan.state = Ending::kEnd;
      }
      return kUndecided;
  }
}

// The letter `c` at `i` in the states after a final a, e or o: the stress
// falls on the syllable before it unless a vowel joins them.
int ReadBeforeFinalVowel(StressScan& scan, std::string_view word, char c, int i) {
  const int r = scan.candidate;
  switch (scan.state) {
    case Ending::kFinalVowel:
      if (c == 'u') {
        scan.state = Ending::kUBeforeFinal;
      } else if (c == 'i' && i > 1 && IsAEO(word[size_t(i) - 2])) {
        // An i between two vowels is the glide of the diphthong before
        // it: areia, joia, maio, lastreies, recreiem.
        return i - 1;
      } else if (IsPlainVowel(c)) {
        return i;
      } else {
        scan.state = Ending::kSyllableBefore;
      }
      return kUndecided;
    case Ending::kSyllableBefore:
      if (IsAEO(c)) return i;
      if (c == 'i' || c == 'u') {
        scan.candidate = i;
        scan.state = Ending::kIOrUBefore;
      }
      return kUndecided;
    case Ending::kIOrUBefore:
      // An i before r and a consonant after a vowel is a hiatus, stressed
      // itself: contrairdes, construirmos (bairro keeps its diphthong).
      if (IsPlainVowel(c) && word[size_t(r) - 1] == 'i' && size_t(r) + 1 < word.size() &&
          word[size_t(r)] == 'r' &&
          std::string_view("bcdfgjklmnpqstvxz").find(word[size_t(r) + 1]) != std::string_view::npos)
        return r;
      if (IsAEO(c)) return i;
      if (c != 'u') return r;
      scan.state = Ending::kUBeforeIOrU;
      return kUndecided;
    case Ending::kUBeforeFinal:
      if (c != 'g' && c != 'q') return i + 1;
      scan.candidate = i + 2;
      scan.state = Ending::kSyllableBefore;
      return kUndecided;
    default:  // Ending::kUBeforeIOrU
      return (c == 'g' || c == 'q') ? i + 2 : i + 1;
  }
}

// The letter `c` at `i` in the states after a final i or u: stressed itself
// unless a vowel before it makes a diphthong.
int ReadBeforeFinalIOrU(StressScan& scan, char c, int i) {
  const int r = scan.candidate;
  switch (scan.state) {
    case Ending::kFinalU:
      return (c == 'a' || c == 'e' || c == 'i' || c == 'o') ? i : r;
    case Ending::kFinalI:
      if (IsAEO(c)) {
        scan.candidate = i;
        scan.state = Ending::kVowelBeforeFinalI;
      } else if (c == 'u') {
        scan.state = Ending::kUBeforeFinalI;
      } else {
        return r;
      }
      return kUndecided;
    case Ending::kVowelBeforeFinalI:
      // One vowel before a last i makes its diphthong; a vowel before that
      // one is a hiatus (grampeai, repovoai, manuais, desvirtuei).
      return r;
    default:  // Ending::kUBeforeFinalI
      return (c == 'g' || c == 'q') ? i + 2 : i + 1;
  }
}

// The stress of a lower-case word without acute, circumflex, grave or
// tilde, read from its end.
int StressFromEnding(std::string_view word) {
  StressScan scan;
  for (int i = static_cast<int>(word.size()); i >= 1; --i) {
    const char c = word[size_t(i) - 1];
    int stress = kUndecided;
    switch (scan.state) {
      case Ending::kEnd:
      case Ending::kFinalConsonant:
      case Ending::kFinalNasal:
        stress = ReadEnd(scan, word, c, i);
        break;
      case Ending::kFinalU:
      case Ending::kFinalI:
      case Ending::kUBeforeFinalI:
      case Ending::kVowelBeforeFinalI:
        stress = ReadBeforeFinalIOrU(scan, c, i);
        break;
      case Ending::kFinalVowel:
      case Ending::kUBeforeFinal:
      case Ending::kSyllableBefore:
      case Ending::kIOrUBefore:
      case Ending::kUBeforeIOrU:
        stress = ReadBeforeFinalVowel(scan, word, c, i);
        break;
    }
    if (stress != kUndecided) return stress;
  }
  return scan.candidate;
}

}  // namespace

// The old rules go first, so a failed read leaves no rules at all.
bool LoadRules(const std::string& path) {
  ReleaseRules();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    const size_t open = line.find('(');
    const size_t close = open == std::string::npos ? open : line.find(')', open + 1);
    // A line without a match would consume nothing; it is no rule.
    if (close == std::string::npos || close == open + 1) continue;
    const size_t eq = line.find('=', close + 1);
    Rule rule;
    // Left, match and right are each cut to their first five characters.
    rule.left = line.substr(0, std::min<size_t>(open, 5));
    rule.match = line.substr(open + 1, std::min<size_t>(close - open - 1, 5));
    // Without "=" the rule has no phonemes: it consumes its match and adds no sound.
    if (eq == std::string::npos) {
      rule.right = line.substr(close + 1, 5);
    } else {
      rule.right = line.substr(close + 1, std::min<size_t>(eq - close - 1, 5));
      std::string_view phonemes = std::string_view(line).substr(eq + 1);
      // A "|" ends the phonemes; what follows it on the line is dropped.
      phonemes = Trim(phonemes.substr(0, phonemes.find('|')));
      rule.phonemes = std::string(phonemes.substr(0, 20));
    }
    const unsigned char first = static_cast<unsigned char>(rule.match[0]);
    // ConvertWord looks up no chain for codes below 32, so such a rule could not apply.
    if (first < 32) continue;
    // Appending keeps the file order, which decides between rules that match at the same place.
    g_chains[first].push_back(std::move(rule));
    ++g_rule_count;
  }
  return true;
}

bool LoadExceptions(const std::string& path) {
  g_exceptions.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  for (const std::string& raw : lines) {
    // The limit counts accepted entries; lines after it are ignored.
    if (g_exceptions.size() >= kMaxExceptions) break;
    const std::string line = platform::Cp1252UpperText(std::string_view(raw).substr(0, 255));
    const size_t eq = line.find('=');
    // A line without "=" would replace its word by nothing; it is no entry.
    if (line.empty() || eq == std::string::npos) continue;
    Exception entry;
    // The key is not trimmed: a blank before "=" becomes part of it.
    entry.key = line.substr(0, eq);
    const std::string rest = line.substr(eq + 1);
    entry.replacement = rest.substr(0, rest.find('|'));
    g_exceptions.push_back(std::move(entry));
  }
  // Stable, so that of two entries with one key the earlier in the file comes first and is the one
  // found.
  std::stable_sort(g_exceptions.begin(), g_exceptions.end(),
                   [](const Exception& a, const Exception& b) { return a.key < b.key; });
  return true;
}

// When the rules cannot be read, the exceptions are not touched and those of an earlier load stay.
bool LoadPronunciation(const std::string& rules_path, const std::string& exceptions_path) {
  return LoadRules(rules_path) && LoadExceptions(exceptions_path);
}

// The exceptions stay loaded. Until rules are loaded again, ConvertWord yields just its closing
// empty line.
void ReleaseRules() {
  for (auto& chain : g_chains) chain.clear();
  g_rule_count = 0;
}

int RuleCount() {
  return g_rule_count;
}
int ExceptionCount() {
  return static_cast<int>(g_exceptions.size());
}

// Tries the whole word, then takes one final S or M off at a time and tries again. With an entry
// CASA=KAZA, "CASAS" misses, "CASA" hits, and the result is "KAZAS". The replacement is not looked
// up again.
std::string ApplyWordExceptions(std::string_view word) {
  std::string suffix;
  // Once only S and M letters were left there is no word to look up (an
  // entry with an empty key must not stand for them).
  while (!word.empty()) {
    if (const Exception* e = FindException(word)) return e->replacement + suffix;
    if (word.back() != 'S' && word.back() != 'M') break;
    // Letters come off from the end, so each goes in front of the earlier ones: S and then M give
    // the suffix "MS".
    suffix.insert(suffix.begin(), word.back());
    word.remove_suffix(1);
  }
  return std::string(word) + suffix;
}

int FindStress(std::string_view upper) {
  const std::string word = platform::Cp1252LowerText(upper);
  // An acute or circumflex accent wins over a tilde after it: órgão, bênção,
  // ímã are stressed where the accent stands, the tilde only makes a vowel
  // nasal.
  if (const int accent = LastPlaceOf(word, IsAcuteOrCircumflex)) return accent;
  if (const int accent = LastPlaceOf(word, IsAccentedVowel)) return accent;
  if (std::none_of(word.begin(), word.end(), IsPlainVowel)) return 0;
  return StressFromEnding(word);
}

void ConvertWord(std::string_view word_in, int stress, std::vector<std::string>& lines) {
  const std::string word = platform::Cp1252UpperText(word_in);
  bool marked = stress < 1;
  std::string current;
  size_t pos = 0;
  while (pos < word.size()) {
    const unsigned char c = static_cast<unsigned char>(word[pos]);
    const Rule* applied = nullptr;
    if (c >= 32) {
      for (const Rule& rule : g_chains[c]) {
        if (pos + rule.match.size() > word.size() ||
            word.compare(pos, rule.match.size(), rule.match) != 0)
          continue;
        const bool stressed = static_cast<int>(pos) + 1 == stress;
        if (!LeftHolds(rule.left, word, pos, stressed)) continue;
        if (!RightHolds(rule.right, word, pos + rule.match.size(), stressed)) continue;
        applied = &rule;
        break;
      }
    }
    if (!applied) {
      ++pos;
      continue;
    }
    const std::string_view phonemes = std::string_view(applied->phonemes).substr(0, 11);
    for (const char ch : phonemes) {
      if (!marked && static_cast<int>(pos) + 1 >= stress) {
        current += '>';
        marked = true;
      }
      if (ch == '&') {
        lines.push_back(current);
        current.clear();
      } else {
        current += ch;
      }
    }
    if (!phonemes.empty()) {
      lines.push_back(current);
      current.clear();
    }
    pos += applied->match.size();
  }
  lines.push_back(current);
}

std::vector<std::string> ToPhonemes(const std::vector<std::string>& entries) {
  static const std::string kNao = platform::Utf8ToCp1252("NÃO");
  std::vector<std::string> lines;
  for (const std::string& entry : entries) {
    lines.push_back(";" + entry);
    const std::string text = platform::Cp1252UpperText(entry.size() > 4 ? entry.substr(4) : "");
    if (text.empty()) {
      lines.push_back("__");
      lines.emplace_back();
    } else if (IsKeptPunctuation(static_cast<unsigned char>(text[0]))) {
      if (text[0] != ' ') lines.push_back(std::string("_") + text[0]);
    } else {
      const std::string word = ApplyWordExceptions(text);
      const bool unstressed = word.size() <= 2 || word == "POR" || word == "DAS" || word == "DOS" ||
                              word == "COM" || word == kNao || word == "SIM";
      ConvertWord(word, unstressed ? 0 : FindStress(word), lines);
    }
  }
  lines.push_back("__");
  // Liaison: a word's final r or s (written r2 and s2) before a word that
  // begins with a vowel or glide, stressed or not, is a tap or a z (mar
  // azul, os olhos); elsewhere it is the r that closes a phrase or a
  // syllable before a consonant, and an s.
  for (size_t i = 3; i + 1 < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != ';') continue;
    std::string_view first = lines[i + 1];
    if (!first.empty() && first[0] == '>') first.remove_prefix(1);
    if (!first.empty() && first[0] == '\xA8') first.remove_prefix(1);
    if (!first.empty() &&
        std::string_view("aeiouwyjAEIOU6").find(first[0]) != std::string_view::npos) {
      std::string& last = lines[i - 2];
      if (last == "r2")
        last = "r";
      else if (last == "s2")
        last = "z";
    }
    ++i;
  }
  for (std::string& line : lines) {
    if (line == "r2")
      line = "R";
    else if (line == "s2")
      line = "s";
  }
  return lines;
}

}  // namespace ptfront
