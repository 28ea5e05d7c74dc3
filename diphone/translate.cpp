// SPDX-License-Identifier: GPL-3.0-or-later
// Phonetic translation for the built-in synthesiser: prepared text, words,
// exceptions, a rule of thumb for stress, and context-sensitive
// letter-to-sound rules read from the suite's rules file.
#include "diphone/translate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/text.h"

namespace {

struct Rule {
  std::string left, focus, right, result;
};

// Rules by the first character of their focus, codes 32..95; the rules
// files are written in upper case, so no other list is ever consulted.
constexpr int kFirstListed = 32;
constexpr int kLastListed = 95;
std::array<std::vector<Rule>, kLastListed - kFirstListed + 1> g_rules;

struct palavra_alias {
  std::string palavra, alias;
};
constexpr size_t kMaxExceptions = 15000;
constexpr size_t kMaxExceptionLine = 255;
std::vector<palavra_alias> g_exceptions;

// Replacements for codes 128..255; nullptr marks a code that becomes a word
// of its own (the code-1 character) because nothing can be said for it.
constexpr std::array<const char*, 128> kHighCodes = [] {
  std::array<const char*, 128> t{};
  auto set = [&t](const char* text, std::initializer_list<int> codes) {
    for (int c : codes) t[c - 128] = text;
  };
  set("a'", {134, 143, 160, 193, 225});
  set("a`", {133, 192, 224});
  set("a^", {131, 194, 226});
  set("a~", {132, 142, 195, 196, 227, 228});
  set("a", {197, 229});
  set("ae", {145, 198, 230});
  set("ss", {128, 135, 199, 231});
  set("e'", {130, 144, 201, 233});
  set("e`", {138, 200, 232});
  set("e^", {136, 202, 234});
  set("e\"", {137, 203, 235});
  set("i'", {161, 205, 237});
  set("i`", {141, 204, 236});
  set("i^", {140, 206, 238});
  set("i\"", {139, 207, 239});
  set("nh", {164, 165, 209, 241});
  set("o'", {162, 211, 243});
  set("o`", {149, 210, 214, 242, 246});
  set("o^", {147, 212, 244});
  set("o~", {148, 153, 213, 245});
  set("u'", {163, 218, 250});
  set("u`", {151, 217, 249});
  set("u^", {150, 219, 251});
  // u with diaeresis keeps its mark, so that the rules for gu and qu
  // before a sounded u see it.
  set("u\"", {129, 154, 220, 252});
  set("y-", {152});
  set("-", {146});
  set("x", {215, 247});
  set("0", {216, 248});
  set("?", {168, 191});
  set("!", {173});
  set("\"", {174, 175});
  set("\xA7", {167});
  set("\xAA", {171});
  set("\xBA", {187});
  return t;
}();

bool IsAccentMark(unsigned char c) {
  return c != 0 && std::strchr("\"'^`~", c) != nullptr;
}
bool IsPauseMark(unsigned char c) {
  return c != 0 && std::strchr(" !,.:;?", c) != nullptr;
}
using platform::AsciiLower;
using platform::AsciiUpper;
// The rules' letters are the ASCII ones: accented letters reach them as a
// letter and its mark.
using platform::IsAsciiConsonant;
using platform::IsAsciiLetter;
using platform::IsAsciiVowel;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// One field up to its delimiter; false when the delimiter is missing, which
// leaves the fields after it empty.
bool ReadField(const std::string& line, size_t& pos, char delimiter, size_t max,
               std::string& field) {
  size_t end = line.find(delimiter, pos);
  bool found = end != std::string::npos;
  if (!found) end = line.size();
  field = line.substr(pos, std::min(end - pos, max));
  pos = found ? end + 1 : line.size();
  return found;
}

// The word being translated: letters in lower case, the stressed vowel in
// upper case once PlaceStress ran.
struct Word {
  std::string text;
  int vowels = 0;
  bool written_accent = false;
};

// Character at a 1-based position, 0 when the position is outside the word.
unsigned char At(const std::string& w, int p) {
  return p >= 1 && p <= static_cast<int>(w.size()) ? static_cast<unsigned char>(w[p - 1]) : 0;
}

bool IsGuQuU(const std::string& w, int p) {
  unsigned char c = AsciiLower(At(w, p)), before = AsciiLower(At(w, p - 1));
  return c == 'u' && (before == 'g' || before == 'q');
}

// The diaeresis of gü and qü stands between letters without being one: a
// mark that falls on it goes to the vowel after it (argüido).
void MarkVowel(std::string& w, int p) {
  while (p >= 1 && p <= static_cast<int>(w.size()) && w[p - 1] == '"') ++p;
  if (p >= 1 && p <= static_cast<int>(w.size())) w[p - 1] = AsciiUpper(w[p - 1]);
}

// A word with a written accent has its stress already; a word of one vowel
// has none to mark, unless it ends in l (the l closes a stressed syllable).
bool TakesStressMark(const Word& word) {
  if (word.written_accent) return false;
  const std::string& w = word.text;
  bool ends_in_l = !w.empty() && AsciiLower(w.back()) == 'l';
  return word.vowels >= 2 || (word.vowels == 1 && ends_in_l);
}

// What the scan from the word's end has read so far.
enum class StressScan {
  kEnd,              // only consonants other than l n r x z m s, or nothing
  kLastVowel,        // a final l n r x z: the last vowel takes the stress
  kFinalM,           // a final m
  kFinalIU,          // a final i or u, perhaps before s or m
  kFinalS,           // a final s
  kBeforeLastVowel,  // a final a e o: the vowel before it takes the stress
  kBeforeLastIU,     // an i or u before that final a e o
};

// One letter of the scan: the state it leads to, or the position of the
// vowel to mark, which ends the scan.
struct StressStep {
  StressScan next = StressScan::kEnd;
  int mark = 0;  // 0 while the scan goes on
};

StressStep GoTo(StressScan next) {
  return {next, 0};
}
StressStep MarkAt(int p) {
  return {StressScan::kEnd, p};
}

bool IsAEO(unsigned char c) {
  return c == 'a' || c == 'e' || c == 'o';
}
bool IsIU(unsigned char c) {
  return c == 'i' || c == 'u';
}

// From the end, letters other than the vowels and l n r x z m s decide
// nothing yet.
StressStep FromEnd(unsigned char c) {
  if (IsAEO(c)) return GoTo(StressScan::kBeforeLastVowel);
  if (IsIU(c)) return GoTo(StressScan::kFinalIU);
  if (c && std::strchr("lnrxz", c)) return GoTo(StressScan::kLastVowel);
  if (c == 'm') return GoTo(StressScan::kFinalM);
  if (c == 's') return GoTo(StressScan::kFinalS);
  return GoTo(StressScan::kEnd);
}

// For the stress, -am and -em count as -a and -e, -im and -um as -i and
// -u; -om is stressed.
StressStep AfterFinalM(unsigned char c, int p) {
  if (c == 'a' || c == 'e') return GoTo(StressScan::kBeforeLastVowel);
  if (IsIU(c)) return GoTo(StressScan::kFinalIU);
  if (c == 'o') return MarkAt(p);
  return GoTo(StressScan::kFinalM);
}

StressStep AfterFinalS(unsigned char c) {
  if (IsAEO(c)) return GoTo(StressScan::kBeforeLastVowel);
  if (IsIU(c)) return GoTo(StressScan::kFinalIU);
  return GoTo(StressScan::kFinalS);
}

// The final i or u takes the stress, or the vowel before it when the two
// make a falling diphthong.
StressStep AfterFinalIU(const std::string& w, unsigned char c, int p) {
  return MarkAt(!IsAsciiConsonant(c) && !IsGuQuU(w, p) ? p : p + 1);
}

StressStep BeforeLastVowel(const std::string& w, unsigned char c, int p) {
  if (IsAEO(c)) return MarkAt(p);
  // The u of qu and gu before a vowel is no vowel of its own: porque,
  // segue, distingua.
  if (IsIU(c) && !(IsGuQuU(w, p) && IsAsciiVowel(At(w, p + 1))))
    return GoTo(StressScan::kBeforeLastIU);
  return GoTo(StressScan::kBeforeLastVowel);
}

// A vowel before the i or u makes a falling diphthong that takes the
// stress, unless what follows closes the i or u into its own syllable;
// ou is a diphthong whatever follows (Lourdes), and so is one before rr
// (bairro).
StressStep BeforeLastIU(const std::string& w, unsigned char c, int p) {
  unsigned char c2 = AsciiLower(At(w, p + 2)), c3 = AsciiLower(At(w, p + 3));
  bool closes = c2 && std::strchr("lmnrz", c2);
  bool nh = c2 == 'n' && c3 == 'h';
  bool rr = c2 == 'r' && c3 == 'r';
  bool ou = c == 'o' && AsciiLower(At(w, p + 1)) == 'u';
  bool diphthong = !IsAsciiConsonant(c) && !IsGuQuU(w, p) &&
                   (ou || rr || !closes || (!nh && (!IsAsciiConsonant(c3) || c3 == 'h')));
  return MarkAt(diphthong ? p : p + 1);
}

StressStep ScanStress(StressScan state, const std::string& w, int p) {
  unsigned char c = AsciiLower(At(w, p));
  switch (state) {
    case StressScan::kEnd:
      return FromEnd(c);
    case StressScan::kLastVowel:
      return IsAsciiVowel(c) ? MarkAt(p) : GoTo(state);
    case StressScan::kFinalM:
      return AfterFinalM(c, p);
    case StressScan::kFinalIU:
      return AfterFinalIU(w, c, p);
    case StressScan::kFinalS:
      return AfterFinalS(c);
    case StressScan::kBeforeLastVowel:
      return BeforeLastVowel(w, c, p);
    case StressScan::kBeforeLastIU:
      return BeforeLastIU(w, c, p);
  }
  return GoTo(state);
}

// The rule of thumb, read from the word's end: the stressed vowel in upper
// case. The scan passes over the diaeresis of gü and qü.
void MarkStress(Word& word) {
  if (!TakesStressMark(word)) return;
  std::string& w = word.text;
  StressScan state = StressScan::kEnd;
  for (int p = static_cast<int>(w.size()); p >= 1; --p) {
    if (w[p - 1] == '"') continue;
    const StressStep step = ScanStress(state, w, p);
    if (step.mark != 0) return MarkVowel(w, step.mark);
    state = step.next;
  }
  // The scan ran out with the i or u of the syllable before the last as the
  // first letter: uma, isso, ilha.
  if (state == StressScan::kBeforeLastIU) MarkVowel(w, 1);
}

bool NextWord(const std::string& text, size_t& pos, Word& word) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos >= text.size()) return false;
  word = Word{};
  unsigned char c = text[pos];
  if (IsAsciiLetter(c)) {
    while (pos < text.size() && (IsAsciiLetter(text[pos]) || IsAccentMark(text[pos]))) {
      unsigned char ch = AsciiLower(text[pos]);
      if (IsAsciiVowel(ch)) ++word.vowels;
      if (IsAccentMark(ch) && ch != '"') word.written_accent = true;
      word.text += static_cast<char>(ch);
      ++pos;
    }
  } else {
    word.text = static_cast<char>(AsciiLower(c));
    ++pos;
  }
  return true;
}

const palavra_alias* FindException(const std::string& w) {
  auto it = std::lower_bound(
      g_exceptions.begin(), g_exceptions.end(), w,
      [](const palavra_alias& e, const std::string& key) { return e.palavra < key; });
  return it != g_exceptions.end() && it->palavra == w ? &*it : nullptr;
}

// A plural or a verb form in m finds the entry of its stem; the ending is
// put back after the replacement.
void ApplyExceptions(Word& word) {
  std::string w = word.text, suffix;
  while (!w.empty()) {
    if (const palavra_alias* e = FindException(w)) {
      w = e->alias;
      break;
    }
    char last = w.back();
    if (last != 's' && last != 'm') break;
    suffix.insert(suffix.begin(), last);
    w.pop_back();
  }
  word.text = w + suffix;
}

bool IsSpelled(const std::string& w) {
  if (!w.empty() && w[0] == 1) return true;
  return std::all_of(w.begin(), w.end(),
                     [](unsigned char c) { return IsAsciiConsonant(c) || IsPauseMark(c); });
}

bool IsAOrO(unsigned char c) {
  unsigned char l = AsciiLower(c);
  return l == 'a' || l == 'o';
}

// A vowel that `accepts` takes, or an accent mark written after one: the
// cursor moves left over both. False when neither stands at the cursor.
bool StepLeftOverVowel(const std::string& w, int& cursor, bool (*accepts)(unsigned char)) {
  unsigned char c = At(w, cursor);
  if (accepts(c)) {
    --cursor;
    return true;
  }
  if (IsAccentMark(c) && accepts(At(w, cursor - 1))) {
    cursor -= 2;
    return true;
  }
  return false;
}

// One symbol of a left context against the word at `cursor`, which moves
// left over what the symbol reads.
bool MatchLeftSymbol(const std::string& w, unsigned char sym, unsigned char focus, int& cursor) {
  unsigned char c = At(w, cursor);
  bool outside = c == 0;
  switch (sym) {
    case '!':
      return focus >= 'A' && focus <= 'Z' && IsAsciiVowel(focus);
    case '#':
      if (outside || !(IsAsciiVowel(c) || IsAccentMark(c))) return false;
      while (IsAsciiVowel(At(w, cursor)) || IsAccentMark(At(w, cursor))) --cursor;
      return true;
    case '%':
      return outside;
    case ']':
      return StepLeftOverVowel(w, cursor, IsAOrO);
    case '_':
      return outside || StepLeftOverVowel(w, cursor, IsAsciiVowel);
    case '|': {
      unsigned char l = AsciiLower(c);
      if (l != 'n' && l != 'r' && l != 's') return false;
      --cursor;
      return true;
    }
    default:
      if (outside || AsciiUpper(c) != sym) return false;
      --cursor;
      return true;
  }
}

// "!" in a left context: the focus begins with the stressed vowel (which
// PlaceStress wrote in upper case); it reads no character. No word holds a
// "!", so rules written before it had this meaning never matched.
bool MatchLeft(const std::string& w, const std::string& context, int cursor) {
  const unsigned char focus = At(w, cursor + 1);
  for (int i = static_cast<int>(context.size()) - 1; i >= 0; --i) {
    if (!MatchLeftSymbol(w, context[i], focus, cursor)) return false;
  }
  return true;
}

// One symbol of a right context against the word at `cursor`, which moves
// right over what the symbol reads.
bool MatchRightSymbol(const std::string& w, unsigned char sym, int& cursor) {
  unsigned char c = At(w, cursor);
  bool outside = c == 0;
  unsigned char l = AsciiLower(c);
  switch (sym) {
    case '#':
      if (outside || !(IsAsciiVowel(c) || IsAccentMark(c))) return false;
      while (IsAsciiVowel(At(w, cursor)) || IsAccentMark(At(w, cursor))) ++cursor;
      return true;
    case '%':
      return outside;
    case '&':
      if (outside || !std::strchr("lmnrz", l)) return false;
      ++cursor;
      return true;
    case '*':
      return IsAsciiConsonant(c) && l != 'r' && l != 'l';
    case '+':
      if (l != 'e' && l != 'i') return false;
      ++cursor;
      if (IsAccentMark(At(w, cursor))) ++cursor;
      return true;
    case '[':
      return outside || (IsAsciiConsonant(c) && l != 'h');
    case '\\':
      if (l == 's') ++cursor;
      return true;
    default:
      if (outside || AsciiUpper(c) != sym) return false;
      ++cursor;
      return true;
  }
}

bool MatchRight(const std::string& w, const std::string& context, int cursor) {
  for (unsigned char sym : context) {
    if (!MatchRightSymbol(w, sym, cursor)) return false;
  }
  return true;
}

const Rule* FindRule(const std::string& w, int position, unsigned char c) {
  if (c < kFirstListed || c > kLastListed) return nullptr;
  for (const Rule& rule : g_rules[c - kFirstListed]) {
    int n = static_cast<int>(rule.focus.size());
    bool focus = true;
    for (int i = 0; i < n && focus; ++i) {
      unsigned char wc = At(w, position + i);
      focus = wc != 0 && AsciiUpper(wc) == static_cast<unsigned char>(rule.focus[i]);
    }
    if (focus && MatchLeft(w, rule.left, position - 1) && MatchRight(w, rule.right, position + n))
      return &rule;
  }
  return nullptr;
}

void ApplyRules(const std::string& w, std::string& out) {
  out += '[';
  int length = static_cast<int>(w.size());
  int position = 1;
  while (position <= length) {
    unsigned char c = AsciiUpper(At(w, position));
    std::string unit = " /_";
    unit += static_cast<char>(c);
    const Rule* rule = FindRule(w, position, c);
    if (rule) unit = rule->result;
    unsigned char here = At(w, position);
    if (here >= 'A' && here <= 'Z' && IsAsciiVowel(here)) {
      for (char& u : unit) {
        if (IsAsciiVowel(u)) {
          u = static_cast<char>(AsciiUpper(u));
          break;
        }
      }
    }
    out += unit;
    position += rule ? static_cast<int>(rule->focus.size()) : 1;
    if (position <= length) out += '/';
  }
  out += ']';
}

void SpellWord(const std::string& w, std::string& out) {
  for (char c : w) {
    out += "[ /_";
    out += c;
    out += ']';
  }
}

}  // namespace

bool LoadRules(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  FreeRules();
  for (const std::string& line : SplitLines(platform::DecodeText(bytes))) {
    Rule rule;
    size_t pos = 0;
    if (ReadField(line, pos, '(', 5, rule.left) && ReadField(line, pos, ')', 5, rule.focus) &&
        ReadField(line, pos, '=', 5, rule.right)) {
      ReadField(line, pos, '|', 11, rule.result);
    }
    if (rule.focus.empty()) continue;
    unsigned char first = rule.focus[0];
    if (first >= kFirstListed && first <= kLastListed)
      g_rules[first - kFirstListed].push_back(std::move(rule));
  }
  return true;
}

bool LoadExceptions(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  g_exceptions.clear();
  for (std::string line : SplitLines(platform::DecodeText(bytes))) {
    if (g_exceptions.size() >= kMaxExceptions) break;
    if (line.size() > kMaxExceptionLine) line.resize(kMaxExceptionLine);
    if (line.empty()) continue;
    palavra_alias entry;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      // Without "=" the word keeps the end marker, so it can never match.
      entry.palavra = line + "|";
    } else {
      entry.palavra = line.substr(0, eq);
      std::string rest = line.substr(eq + 1);
      entry.alias = rest.substr(0, rest.find('|'));
    }
    g_exceptions.push_back(std::move(entry));
  }
  std::stable_sort(
      g_exceptions.begin(), g_exceptions.end(),
      [](const palavra_alias& a, const palavra_alias& b) { return a.palavra < b.palavra; });
  return true;
}

void FreeRules() {
  for (auto& list : g_rules) list.clear();
}

std::string PrepareText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    unsigned char before = out.empty() ? 0 : out.back();
    unsigned char after = i + 1 < text.size() ? text[i + 1] : 0;
    bool beside_letter = IsAsciiLetter(before) || IsAsciiLetter(after);
    if ((c == 'W' || c == 'w') && beside_letter) {
      out += 'u';
    } else if ((c == 'Y' || c == 'y') && beside_letter) {
      out += 'i';
    } else if (c == '\'' && (before == 'd' || before == 'D')) {
      // d'água: the apostrophe only marks the elision.
    } else if (c >= 32 && c < 128) {
      out += static_cast<char>(c);
    } else if (const char* r = c >= 128 ? kHighCodes[c - 128] : nullptr) {
      out += r;
    } else {
      out += " \x01 ";  // a control character, or a high code with no reading
    }
  }
  return out;
}

std::string PlaceStress(std::string_view text) {
  Word word;
  word.text = std::string(text);
  for (unsigned char c : word.text) {
    if (IsAsciiVowel(c)) ++word.vowels;
    if (IsAccentMark(c) && c != '"') word.written_accent = true;
  }
  MarkStress(word);
  return word.text;
}

std::string TranslateText(std::string_view text) {
  std::string prepared = PrepareText(text);
  std::string out;
  size_t pos = 0;
  Word word;
  while (NextWord(prepared, pos, word)) {
    ApplyExceptions(word);
    MarkStress(word);
    if (IsSpelled(word.text))
      SpellWord(word.text, out);
    else
      ApplyRules(word.text, out);
  }
  return out;
}
