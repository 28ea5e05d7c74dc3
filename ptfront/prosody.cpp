// SPDX-License-Identifier: GPL-3.0-or-later
// Prosody: the tables of the prosody file, the diphone list, tokens and
// intonation codes, and the timing of every phoneme line.
#include "ptfront/prosody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "platform/text.h"
#include "ptfront/text_lines.h"

namespace ptfront {
namespace {

// The front end reads the accented letters of Portuguese and Spanish.
using platform::IsPortugueseOrSpanishLetter;

// LoadProsody cuts the name to two characters, so a longer phoneme name finds no entry and gets
// the default length.
struct Duration {
  std::string name;
  int ms;
};
// Word and key are upper case, the key at most two characters; Tokenise puts the key in brackets
// before the word.
struct WordKeyEntry {
  std::string word, key;
};
// a, b and c are compared with the keys of the previous, current and next token. An empty one
// accepts anything, also a missing neighbour.
struct IntonationRule {
  std::string a, b, c, code;
};

// Kept in file order; PhonemeDuration takes the first entry with the name.
std::vector<Duration> g_durations;
// Sorted by word once loaded, as WordKey searches by halving.
std::vector<WordKeyEntry> g_keys;
// Kept in file order, because AssignProsody takes the first rule that fits.
std::vector<IntonationRule> g_rules;
int g_hertz = 230;
// Percent of the base pitch for each code digit; 0 means that the digit sets no target.
std::array<int, 10> g_tab_hertz{};
std::vector<std::string> g_diphones;  // upper case, sorted

ProsodyMessageHandler g_handler = nullptr;
std::string g_last_message;

// Timing state that lives from one TimePhonemes to the next.
std::string g_current;

// Only the message text is converted; `line` comes from the file and is appended as it is. The
// message is stored even when no handler is set.
void Complain(const std::string& utf8, std::string_view line = {}) {
  g_last_message = platform::Utf8ToCp1252(utf8) + std::string(line);
  if (g_handler) g_handler(g_last_message);
}

// The lines of one section: from the line after its head to the next line
// that begins with "[", comments and empty lines left out. False when the
// head is not in the file.
bool Section(const std::vector<std::string>& lines, std::string_view head_utf8,
             std::vector<std::string_view>& content) {
  // The file's lines are compared as CP1252, so the accented head must be converted first.
  const std::string head = platform::Utf8ToCp1252(head_utf8);
  content.clear();
  size_t i = 0;
  while (i < lines.size() && Trim(lines[i]) != head) ++i;
  if (i == lines.size()) return false;
  for (++i; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (!line.empty() && line[0] == '[') break;
    if (line.empty() || line[0] == ';' || line[0] == '*') continue;
    // These are views into `lines`, which must outlive `content`.
    content.push_back(line);
  }
  return true;
}

// Phoneme names are letters, "@", "_" and digits, with "~" for nasals (the
// Brazilian voices name their sounds "6", "6~", "e~" and so on).
bool DiphoneNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' ||
         c == '_' || c == '~';
}

// Upper case on both sides makes the list blind to case: "e-a" and "E-A" are one diphone.
std::string DiphoneKey(std::string_view first, std::string_view second) {
  return platform::Cp1252UpperText(std::string(first) + "-" + std::string(second));
}

// Codes are three characters: longer ones are cut, shorter ones filled with
// the neutral "5", so that a token line always has its bar fifth.
std::string ThreeCharacterCode(std::string code) {
  // "7" becomes "755", an empty code "555", and "57899" is cut to "578".
  code.resize(3, '5');
  return code;
}

// The integer part, held to a range that any later sum can carry.
long long Whole(double value) {
  // NaN fails both comparisons and gives 0. The bounds come before the cast because converting a
  // double outside the integer's range is undefined.
  if (!(value > 0)) return value < 0 && value > -1e12 ? static_cast<long long>(value) : 0;
  return value >= 1e12 ? 1000000000000LL : static_cast<long long>(value);
}

// State of one TimePhonemes call. `pitch_state` is 0 at the start of a word, 1 once the first
// target is used, 2 on the stressed phoneme and 3 after it. `percent` is the length factor and
// `previous` the last phoneme, kept across words for the diphone check.
struct Timing {
  std::string code = "555";
  int percent = 100;
  int pitch_state = 0;
  size_t word_length = 0;
  std::string previous = "_";
};

// The frequency of one digit of the code, 0 for none.
long long DigitPitch(const Timing& t, size_t index, double pitch_factor) {
  const char digit = t.code[index];
  if (digit < '0' || digit > '9') return 0;
  const int percent = g_tab_hertz[static_cast<size_t>(digit - '0')];
  // With a base of 230 and a factor of 1, 110 percent gives 25300 / 100 = 253 Hz.
  return percent == 0 ? 0 : Whole(double(percent) * pitch_factor * g_hertz) / 100;
}

// Targets of the code from `first` on, at the given places of one phoneme;
// a target that repeats the one before it adds nothing.
std::string Targets(const Timing& t, double pitch_factor, size_t first,
                    std::initializer_list<int> positions) {
  std::string out;
  long long previous = 0;
  size_t index = first;
  for (int position : positions) {
    // Each place uses the next digit of the three-character code, so `first` plus the number of
    // places must not exceed 3. Percentages of 100, 110 and 90 on 230 Hz at 20, 60 and 100 give
    // "20 230 60 253 100 207".
    const long long frequency = DigitPitch(t, index++, pitch_factor);
    if (frequency == 0 || frequency == previous) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(position) + " " + std::to_string(frequency);
    previous = frequency;
  }
  return out;
}

// Gives the pitch targets of one phoneme as "place frequency" pairs, places in percent of its
// length, and moves the state on. It must therefore run once per phoneme, in order.
std::string PitchPoint(Timing& t, double pitch_factor, bool end_of_word) {
  // A word without a stressed phoneme (é, não, and every word of one or two
  // letters) ends on its last targets: a question or a statement ending in
  // one rises or falls too.
  if (t.pitch_state <= 1 && end_of_word) {
    const long long first = DigitPitch(t, 0, pitch_factor);
    // Three equal frequencies need no contour; such a word gets a single point on its first
    // phoneme.
    const bool level =
        DigitPitch(t, 1, pitch_factor) == first && DigitPitch(t, 2, pitch_factor) == first;
    // The word's only phoneme has to carry all three targets.
    if (!level && t.pitch_state == 0) {
      t.pitch_state = 1;
      return Targets(t, pitch_factor, 0, {20, 60, 100});
    }
    // The first target was used at the start of the word, so the last phoneme takes the other two.
    if (!level) return Targets(t, pitch_factor, 1, {30, 100});
  }
  int index = -1, position = 50;
  switch (t.pitch_state) {
    // The first phoneme of the word takes the first digit at its middle. Those between it and the
    // stressed one are in state 1 and get nothing.
    case 0:
      index = 0;
      t.pitch_state = 1;
      break;
    // The stressed phoneme takes the second digit, late in the sound. When it also begins the
    // word, the first digit stays unused.
    case 2:
      index = 1;
      position = 80;
      t.pitch_state = 3;
      break;
    // After the stress, just the last phoneme of the word has a target.
    case 3:
      if (end_of_word) index = 2;
      break;
    default:
      break;
  }
  if (index < 0) return {};
  const long long frequency = DigitPitch(t, static_cast<size_t>(index), pitch_factor);
  if (frequency == 0) return {};
  // A stressed phoneme that ends its word carries the word's last target
  // too: without it a question or statement ending in "café" or "mar"
  // would neither rise nor fall.
  if (index == 1 && end_of_word) {
    // When the last target is missing or equal to the second, the single point at 80 is enough.
    const long long last = DigitPitch(t, 2, pitch_factor);
    if (last != 0 && last != frequency)
      return "30 " + std::to_string(frequency) + " 100 " + std::to_string(last);
  }
  return std::to_string(position) + " " + std::to_string(frequency);
}

// Whether the lines from `from` to the end of the word hold no vowel or
// glide, and at least one phoneme.
bool OnlyConsonantsFollow(const std::vector<std::string>& lines, size_t from) {
  bool any = false;
  for (size_t i = from; i < lines.size() && !lines[i].empty() && lines[i][0] != ';'; ++i) {
    if (lines[i][0] == '_') return false;
    const unsigned char c = static_cast<unsigned char>(
        lines[i][0] == '\xA8' && lines[i].size() > 1 ? lines[i][1] : lines[i][0]);
    if (std::string_view("aeiouAEIOU6jwy@").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
    any = true;
  }
  return any;
}

// Adds a 50 ms filler before the current phoneme when the voice has no diphone from the previous
// one. It must run before the phoneme's own line is written, or the filler would come too late.
void CheckDiphone(Timing& t, bool line_empty, std::vector<std::string>& out) {
  // An empty line has cleared `g_current`, so nothing is checked there and `previous` still holds
  // the last phoneme when the next word begins.
  if (g_current.empty()) return;
  if (!HasDiphone(t.previous, g_current)) {
    // After "r2" a pause is preferred if that join exists; otherwise a short "y" where it can be
    // joined, and a pause as the last choice.
    if (t.previous == "r2" && HasDiphone("r2", "_"))
      out.emplace_back("_ 50");
    else
      out.emplace_back(HasDiphone(t.previous, "y") ? "y 50" : "_ 50");
  }
  if (!line_empty) t.previous = g_current;
}

// Whether the sentence whose tokens end the list opens with a question
// word, once its articles, prepositions and conjunctions are passed over.
bool OpensWithQuestionWord(const std::vector<std::string>& tokens) {
  size_t start = tokens.size();
  while (start > 0 && tokens[start - 1] != "[--]") --start;
  for (size_t i = start; i < tokens.size(); ++i) {
    const std::string key = tokens[i].substr(1, 2);
    if (key == "QU") return true;
    if (key != "AR" && key != "PR" && key != "CJ") return false;
  }
  return false;
}

}  // namespace

void SetProsodyMessageHandler(ProsodyMessageHandler handler) {
  g_handler = handler;
}
const std::string& LastProsodyMessage() {
  return g_last_message;
}

namespace {

// [DURAÇÃO]: a phoneme's length in ms; a wrong number keeps 100.
bool ReadDurations(const std::vector<std::string_view>& content) {
  for (const std::string_view line : content) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      Complain("Configuração da prosódia: fonema errado: ", line);
      return false;
    }
    Duration d{std::string(Trim(line.substr(0, eq)).substr(0, 2)), 100};
    if (!ParseInteger(line.substr(eq + 1), d.ms)) {
      Complain("Configuração da prosódia: fonema errado: ", line);
      d.ms = 100;
    }
    g_durations.push_back(std::move(d));
  }
  return true;
}

// [CHAVES]: the word classes of key words, sorted for the search.
bool ReadKeys(const std::vector<std::string_view>& content) {
  for (const std::string_view line : content) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      Complain("Configuração da prosódia: chave errada: ", line);
      return false;
    }
    g_keys.push_back({platform::Cp1252UpperText(Trim(line.substr(0, eq))),
                      platform::Cp1252UpperText(Trim(line.substr(eq + 1)).substr(0, 2))});
  }
  std::stable_sort(g_keys.begin(), g_keys.end(),
                   [](const WordKeyEntry& a, const WordKeyEntry& b) { return a.word < b.word; });
  return true;
}

// TABHERTZ=: up to ten percentages, a wrong one leaving its place as it was.
void ReadTabHertz(std::string_view rest) {
  for (size_t digit = 0; digit < 10 && !rest.empty(); ++digit) {
    const size_t comma = rest.find(',');
    int percent;
    if (ParseInteger(rest.substr(0, comma), percent)) g_tab_hertz[digit] = percent;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
}

// [PROSÓDIA]: the base pitch, its table, and the intonation rules
// "A|B|C=CODE".
bool ReadIntonation(const std::vector<std::string_view>& content) {
  for (const std::string_view raw : content) {
    const std::string line = platform::Cp1252UpperText(raw);
    const std::string_view view = line;
    if (view.rfind("HERTZ=", 0) == 0) {
      int hertz;
      if (ParseInteger(view.substr(6), hertz) && hertz > 0) g_hertz = hertz;
      continue;
    }
    if (view.rfind("TABHERTZ=", 0) == 0) {
      ReadTabHertz(view.substr(9));
      continue;
    }
    const size_t eq = view.find('=');
    if (eq == std::string_view::npos) {
      Complain("Configuração da prosódia: chave errada: ", raw);
      return false;
    }
    std::string_view patterns = Trim(view.substr(0, eq));
    IntonationRule rule;
    std::string* parts[3] = {&rule.a, &rule.b, &rule.c};
    for (std::string* part : parts) {
      const size_t bar = patterns.find('|');
      *part = std::string(patterns.substr(0, std::min<size_t>(bar, 3)));
      patterns = bar == std::string_view::npos ? std::string_view() : patterns.substr(bar + 1);
    }
    rule.code = ThreeCharacterCode(std::string(Trim(view.substr(eq + 1))));
    g_rules.push_back(std::move(rule));
  }
  return true;
}

}  // namespace

bool LoadProsody(const std::string& path) {
  g_durations.clear();
  g_keys.clear();
  g_rules.clear();
  g_hertz = 230;
  g_tab_hertz.fill(0);
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) {
    Complain("Configuração da prosódia não foi achada");
    return false;
  }
  std::vector<std::string_view> content;
  if (!Section(lines, "[DURAÇÃO]", content)) {
    Complain("Duração dos difones errada ou ausente");
    return false;
  }
  if (!ReadDurations(content)) return false;
  if (!Section(lines, "[CHAVES]", content)) {
    Complain("Prosódia: palavras chaves ausentes");
    return false;
  }
  if (!ReadKeys(content)) return false;
  if (!Section(lines, "[PROSÓDIA]", content)) {
    Complain("Prosódia: especificações ausentes");
    return false;
  }
  return ReadIntonation(content);
}

// Takes the first two names on a line and ignores the rest: "a-b 120" is stored as "A-B". A failed
// read leaves the list empty.
bool LoadDiphoneList(const std::string& path) {
  g_diphones.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  for (const std::string& raw : lines) {
    const std::string_view line = Trim(raw);
    if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') continue;
    size_t p = 0;
    while (p < line.size() && DiphoneNameChar(static_cast<unsigned char>(line[p]))) ++p;
    const std::string_view first = line.substr(0, p);
    // Steps over the character that ended the first name; the loop below skips any further
    // separators.
    ++p;
    while (p < line.size() && !DiphoneNameChar(static_cast<unsigned char>(line[p]))) ++p;
    const size_t start = p;
    if (p < line.size()) ++p;
    while (p < line.size() && DiphoneNameChar(static_cast<unsigned char>(line[p]))) ++p;
    // A line with a single name gives an empty second one, and `start` is then at the end of the
    // line.
    const std::string_view second = start < line.size() ? line.substr(start, p - start) : "";
    g_diphones.push_back(DiphoneKey(first, second));
  }
  // HasDiphone uses a binary search and depends on this order.
  std::sort(g_diphones.begin(), g_diphones.end());
  return true;
}

void ReleaseDiphoneList() {
  g_diphones.clear();
}

// With an empty list this is false for every pair, and TimePhonemes then puts "_ 50" before each
// phoneme it times.
bool HasDiphone(std::string_view first, std::string_view second) {
  return std::binary_search(g_diphones.begin(), g_diphones.end(), DiphoneKey(first, second));
}

int DiphoneCount() {
  return static_cast<int>(g_diphones.size());
}
int BasePitch() {
  return g_hertz;
}
int PitchPercent(int digit) {
  return digit >= 0 && digit <= 9 ? g_tab_hertz[digit] : 0;
}
int IntonationRuleCount() {
  return static_cast<int>(g_rules.size());
}

// Compares in upper case, as the keys are stored; an empty result makes Tokenise use "XX".
std::string WordKey(std::string_view word) {
  const std::string upper = platform::Cp1252UpperText(word);
  const auto it =
      std::lower_bound(g_keys.begin(), g_keys.end(), upper,
                       [](const WordKeyEntry& e, const std::string& w) { return e.word < w; });
  return it != g_keys.end() && it->word == upper ? it->key : std::string();
}

// The comparison minds case, unlike the diphone list, and an unlisted name lasts 100 ms.
int PhonemeDuration(std::string_view name) {
  for (const Duration& d : g_durations)
    if (d.name == name) return d.ms;
  return 100;
}

std::vector<std::string> Tokenise(std::string_view text) {
  std::vector<std::string> tokens{"[--]"};
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    std::string word, key;
    if (c == '.' && pos + 1 < text.size() && text[pos + 1] == '.') {
      while (pos < text.size() && text[pos] == '.') ++pos;
      word = ".";
      key = ".-";
    } else if (!IsPortugueseOrSpanishLetter(c)) {
      word = std::string(1, static_cast<char>(c));
      key = std::string(2, static_cast<char>(c));
      ++pos;
    } else {
      const size_t start = pos;
      while (pos < text.size() &&
             IsPortugueseOrSpanishLetter(static_cast<unsigned char>(text[pos])))
        ++pos;
      word = std::string(text.substr(start, pos - start));
      key = WordKey(word);
      if (key.empty()) key = "XX";
    }
    if (word == "?" && OpensWithQuestionWord(tokens)) key = "Q?";
    std::string token = "[";
    token.append(key).append("]").append(word);
    tokens.push_back(std::move(token));
    if (word[0] == '!' || word[0] == '.' || word[0] == '?') tokens.emplace_back("[--]");
  }
  return tokens;
}

// Gives every non-empty token a code from its own key and those of its neighbours, and writes
// "code|text", the form ToPhonemes reads.
std::vector<std::string> AssignProsody(const std::vector<std::string>& tokens) {
  const auto key = [](const std::string* e) {
    return e && e->size() >= 3 ? e->substr(1, 2) : std::string();
  };
  std::vector<std::string> out;
  std::string previous_code;
  const std::string* previous = nullptr;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].empty()) continue;
    const std::string* next = nullptr;
    // Empty tokens are skipped here as well, so a gap does not hide the real neighbour.
    for (size_t j = i + 1; j < tokens.size() && !next; ++j)
      if (!tokens[j].empty()) next = &tokens[j];
    const std::string a = key(previous), b = key(&tokens[i]), c = key(next);
    std::string code = "555";
    for (const IntonationRule& rule : g_rules) {
      if ((rule.a.empty() || rule.a == a) && (rule.b.empty() || rule.b == b) &&
          (rule.c.empty() || rule.c == c)) {
        code = rule.code;
        break;
      }
    }
    // A leading "?" continues from where the previous token ended: after "546", "?55" becomes
    // "655". The first token has nothing before it and takes the neutral 5.
    if (code[0] == '?') code[0] = previous_code.empty() ? '5' : previous_code[2];
    out.push_back(code + "|" + (tokens[i].size() > 4 ? tokens[i].substr(4) : std::string()));
    previous_code = code;
    previous = &tokens[i];
  }
  return out;
}

// `g_current` outlives a call. Without the reset, the next call's first token line would be
// checked against the last phoneme of the text before and could get a filler.
void ResetTiming() {
  g_current.clear();
}

namespace {

// The duration of a phoneme line without its marks, in ms before the
// speed: a pause "_ N" says its own; the unstressed phonemes before the
// stress of a long word are shortened.
int BaseDuration(std::string_view s, const Timing& t) {
  if (!s.empty() && s[0] == '_') {
    int d = 100;
    if (s.size() == 1) return d;
    if (s[1] != ' ') return PhonemeDuration(s);
    if (!ParseInteger(s.substr(2), d)) d = 100;
    return d;
  }
  int d = PhonemeDuration(s);
  if (t.pitch_state < 2) {
    if (t.word_length > 13)
      d = static_cast<int>(static_cast<long long>(d) * 80 / 100);
    else if (t.word_length > 9)
      d = static_cast<int>(static_cast<long long>(d) * 90 / 100);
  }
  return d;
}

// The line of phoneme `i` of `lines`: its name, its duration and its pitch
// targets. A stressed phoneme (">") lengthens itself and the phonemes after
// it, up to the end of its word or a phoneme marked "\xA8".
std::string TimePhoneme(Timing& t, const std::vector<std::string>& lines, size_t i,
                        bool end_of_word, double duration_factor, double pitch_factor) {
  std::string_view s = lines[i];
  const bool stressed = s[0] == '>';
  if (stressed) {
    s.remove_prefix(1);
    if (!s.empty() && s[0] == '\xA8') s.remove_prefix(1);
    t.percent = 145;
    t.pitch_state = 2;
  } else if (s[0] == '\xA8') {
    s.remove_prefix(1);
    t.percent = 100;
  }
  const int d = BaseDuration(s, t);
  const std::string name = !s.empty() && s[0] == '_' ? std::string("_") : std::string(s);
  g_current = name;
  const long long ms = Whole(double(d) * t.percent * duration_factor) / 100;
  std::string result = name + " " + std::to_string(ms);
  // A stressed vowel that only consonants follow in its word (mar, paz)
  // carries the word's last target: on a voiceless final r or s the
  // fall or rise would not be heard.
  const bool last_voiced = stressed && OnlyConsonantsFollow(lines, i + 1);
  const std::string point = PitchPoint(t, pitch_factor, end_of_word || last_voiced);
  if (!point.empty()) result += " " + point;
  return result;
}

}  // namespace

std::vector<std::string> TimePhonemes(const std::vector<std::string>& lines, double duration_factor,
                                      double pitch_factor) {
  Timing t;
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool end_of_word = i + 1 == lines.size() || lines[i + 1].empty();
    std::string result;
    if (line.size() >= 5 && line[0] == ';' && line[4] == '|') {
      t.code = line.substr(1, 3);
      result = ";" + line.substr(5);
      t.word_length = result.size();
      t.pitch_state = 0;
    } else if (line.empty()) {
      t.percent = 100;
      g_current.clear();
    } else {
      result = TimePhoneme(t, lines, i, end_of_word, duration_factor, pitch_factor);
    }
    CheckDiphone(t, line.empty(), out);
    out.push_back(std::move(result));
  }
  return out;
}

}  // namespace ptfront
