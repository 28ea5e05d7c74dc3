// SPDX-License-Identifier: GPL-3.0-or-later
// Normalisation: everything the letter-to-sound rules cannot read becomes
// words. Tables are written in UTF-8 here and converted to CP1252 once.
#include "ptfront/normalise.h"

#include <array>
#include <vector>

#include "platform/text.h"
#include "ptfront/number_words.h"
#include "ptfront/text_lines.h"

namespace ptfront {
namespace {

// The front end reads the accented letters of Portuguese and Spanish.
using platform::IsAsciiDigit;
using platform::IsPortugueseOrSpanishConsonant;
using platform::IsPortugueseOrSpanishLetter;

// Turns raw CP1252 text into words and basic punctuation in one left-to-right pass. Normalise
// holds the cursor and picks a branch by the current byte. The readers for dates, times, numbers
// and words take that cursor by reference, advance it past what they consume and hand back the
// words. Date and time readers leave it untouched when they fail, so the next reader can try the
// same digits. The abbreviation list is the one piece of state that changes between calls, and
// LoadAbbreviations must fill it before a lookup can expand anything.
struct Abbreviation {
  std::string key;
  std::string expansion;
};
// Kept in file order and searched linearly, so the first of two entries with the same key wins.
// Nothing here locks it: do not reload while another thread is normalising.
std::vector<Abbreviation> g_abbreviations;

// N must equal the number of strings listed. Extra strings fail to compile, but a short list still
// compiles and leaves null pointers at the end of the array.
template <size_t N>
std::array<std::string, N> Cp1252Table(const std::array<const char*, N>& utf8) {
  std::array<std::string, N> out;
  for (size_t i = 0; i < N; ++i) out[i] = platform::Utf8ToCp1252(utf8[i]);
  return out;
}

// Indexed directly by the digit. Slot 0 is only a placeholder, because OrdinalWords skips zero
// digits before it looks anything up. The function-local static converts the table on the first
// call.
const std::array<std::string, 10>& OrdinalUnits() {
  static const auto t = Cp1252Table<10>({"", "primeiro", "segundo", "terceiro", "quarto", "quinto",
                                         "sexto", "sétimo", "oitavo", "nono"});
  return t;
}
const std::array<std::string, 10>& OrdinalTens() {
  static const auto t =
      Cp1252Table<10>({"", "décimo", "vigésimo", "trigésimo", "quadragésimo", "quinquagésimo",
                       "sexagésimo", "septuagésimo", "octogésimo", "nonagésimo"});
  return t;
}
const std::array<std::string, 10>& OrdinalHundreds() {
  static const auto t = Cp1252Table<10>({"", "centésimo", "ducentésimo", "tricentésimo",
                                         "quadringentésimo", "quingentésimo", "seiscentésimo",
                                         "septingentésimo", "octingentésimo", "nongentésimo"});
  return t;
}
// Names of 32..126, then of 161..220 (index c - 161 + 95).
const std::array<std::string, 155>& Names() {
  // Order is the index, so an entry inserted or dropped shifts every later name. Byte c from 32 to
  // 126 sits at c - 32: '0' is 16, 'A' is 33, 'a' is 65 and '~' is 94. Byte 161 follows at 95.
  static const auto t = Cp1252Table<155>(
      {"espaço", "exclamação", "aspas", "sustenido", "cifrão", "porcento", "é comercial",
       "apóstrofo", "abre parênteses", "fecha parênteses", "asterisco", "mais", "vírgula", "traço",
       "ponto", "barra", "zéro", "um", "dois", "três", "quatro", "cinco", "seis", "séte", "oito",
       "nóve", "dois pontos", "ponto e vírgula", "menor que", "igual", "maior que", "interrogação",
       "arrôba",
       // A..Z
       "a", "bê", " sê", " dê", "é", "éfe", "jê", "agá", "i", "jóta", "cá", "éle", "ême", "êne",
       "ó", "pê", "quê", "érre", "ésse", "tê", "u", "vê", "dábliu", "xis", "ípsilon", "zê",
       "abre colchete", "barra invertida", "fecha colchete", "circunflexo", "sublinhado", "crase",
       // a..z
       "a", "bê", " sê", " dê", "é", "éfe", "jê", "agá", "i", "jota", "cá", "éle", "ême", "ene",
       "ó", "pê", "quê", "érre", "ésse", "tê", "u", "vê", "dábliu", "xis", "ípsilon", "zê",
       "abre chave", "barra vertical", "fecha chave", "til",
       // 161..191
       "exclamação reversa", "centavos de dólar", "libras", "símbolo de moeda", "iene",
       "barra interrompida", "parágrafo", "trema", "copyright", "ordinal feminino",
       "Aspas esquerdas", "negação", "hífen", "Marca registrada", "mácron", "grau", "mais ou menos",
       "elevado ao quadrado", "elevado ao cubo", "acento agudo", "mi", "pi", "ponto no meio",
       "cedilha", "expoente um", "ordinal masculino", "aspas direitas", "um quarto", "um meio",
       "três quartos", "interrogação reversa",
       // 192..220
       "A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola", "A É",
       "Cê cedilha", "É grave", "É agudo", "É circunflexo", "É com trema", "I grave", "I agudo",
       "I circunflexo", "I com trema", "Dê cortado", "N com til", "Ó grave", "Ó agudo",
       "Ó circunflexo", "Ó com til", "Ó tremado", "vezes", "Ó cortado", "U grave", "U agudo",
       "U circunflexo", "U com trema"});
  return t;
}

// Ordinal word in the gender asked for: the feminine ends in "a".
std::string Gendered(const std::string& word, Gender gender) {
  if (gender == Gender::kMasculine || word.empty()) return word;
  // Dropping one byte drops one whole letter, since the tables are already CP1252 and their
  // ordinals end in "o": "primeiro" becomes "primeira".
  return word.substr(0, word.size() - 1) + "a";
}

// The words of a number as this front end writes them: CP1252, accented.
std::string SpokenNumber(uint64_t value, bool feminine = false) {
  return platform::Utf8ToCp1252(
      JoinNumberWords(CardinalSequence(value, feminine), &NumberWord::text));
}

// A word of the number table in CP1252.
std::string Spoken(const NumberWord& word) {
  return platform::Utf8ToCp1252(word.text);
}

bool BlankOrEnd(std::string_view text, size_t pos) {
  // The cast matters where char is signed: an accented letter such as 0xE9 would be negative there
  // and pass as a blank.
  return pos >= text.size() || static_cast<unsigned char>(text[pos]) <= ' ';
}

// Whether a dot before `pos` ends a word or a sentence rather than joins two
// parts of a name ("arquivo.txt"): a blank, the end of the text or a line, or
// a closing mark follows it ("etc.)", "fim.\"", "Sr.,").
bool DotEndsAt(std::string_view text, size_t pos) {
  if (BlankOrEnd(text, pos)) return true;
  // Switching on the unsigned value lets the cases from 0x92 up match even where char is signed.
  switch (static_cast<unsigned char>(text[pos])) {
    case ')':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case '"':
    case '\'':
    case 0x92:  // right single quotation mark
    case 0x94:  // right double quotation mark
    case 0xBB:  // right-pointing double angle quotation mark
      return true;
    default:
      return false;
  }
}

// Digits at pos (at most `max`), their value; 0 digits when none.
size_t DigitRun(std::string_view text, size_t pos, size_t max, int& value) {
  size_t n = 0;
  value = 0;
  while (pos + n < text.size() && n < max &&
         IsAsciiDigit(static_cast<unsigned char>(text[pos + n]))) {
    value = value * 10 + (text[pos + n] - '0');
    ++n;
  }
  return n;
}

// "18/12/2026" as a person says it; false when the text holds no date.
bool ReadDate(std::string_view text, size_t& pos, std::string& words) {
  int day, month, year;
  size_t p = pos;
  size_t n = DigitRun(text, p, 2, day);
  if (n == 0 || p + n >= text.size() || text[p + n] != '/') return false;
  p += n + 1;
  n = DigitRun(text, p, 2, month);
  if (n == 0 || p + n >= text.size() || text[p + n] != '/') return false;
  p += n + 1;
  n = DigitRun(text, p, 4, year);
  if ((n != 2 && n != 4) ||
      (p + n < text.size() && IsAsciiDigit(static_cast<unsigned char>(text[p + n]))))
    return false;
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  words = (day == 1 ? Spoken(kFirstWord) : CardinalWords(day)) + " de " +
          Spoken(kMonthWords[month - 1]) + " de " + CardinalWords(year);
  pos = p + n;
  return true;
}

// "09:05" and "09:05:30" as a person says them.
bool ReadTime(std::string_view text, size_t& pos, std::string& words) {
  int hour, minute, second = 0;
  size_t p = pos;
  size_t n = DigitRun(text, p, 2, hour);
  if (n == 0 || p + n >= text.size() || text[p + n] != ':') return false;
  p += n + 1;
  n = DigitRun(text, p, 2, minute);
  if (n != 2) return false;
  p += n;
  bool seconds = false;
  if (p + 2 < text.size() && text[p] == ':' && DigitRun(text, p + 1, 2, second) == 2) {
    seconds = true;
    p += 3;
  }
  if (p < text.size() && IsAsciiDigit(static_cast<unsigned char>(text[p]))) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  // Hours are feminine: uma hora, duas horas, vinte e uma horas.
  words = SpokenNumber(hour, true) + " " + Spoken(kHourWords[hour < 2 ? 0 : 1]);
  const auto add = [&](int value, const char* one, const char* many) {
    if (value == 0) return;
    words += " e " + CardinalWords(value) + " " + (value == 1 ? one : many);
  };
  add(minute, kMinuteWords[0].text, kMinuteWords[1].text);
  if (seconds) add(second, "segundo", "segundos");
  pos = p;
  return true;
}

}  // namespace

bool LoadAbbreviations(const std::string& path) {
  // Cleared before reading, so a failed load leaves no abbreviations instead of the previous set.
  g_abbreviations.clear();
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) return false;
  for (const std::string& raw : lines) {
    const std::string_view line = Trim(raw);
    // The empty test must come first, because front() on an empty view is undefined. Lines
    // starting with ';' are skipped.
    if (line.empty() || line.front() == ';') continue;
    const size_t eq = line.find('=');
    Abbreviation entry;
    if (eq == std::string_view::npos) {
      // A line without '=' is kept with an empty key, and it still adds to AbbreviationCount.
      entry.expansion = std::string(line);
    } else {
      // Keys are stored in upper case and FindAbbreviation converts its word the same way, which
      // makes lookups ignore case. Only the first '=' splits the line; later ones belong to the
      // expansion.
      entry.key = platform::Cp1252UpperText(Trim(line.substr(0, eq)));
      entry.expansion = std::string(Trim(line.substr(eq + 1).substr(0, 999)));
    }
    g_abbreviations.push_back(std::move(entry));
  }
  return true;
}

// An empty result means "not found" to the callers, so an entry whose expansion is empty behaves
// as if it were absent.
std::string FindAbbreviation(std::string_view word) {
  const std::string key = platform::Cp1252UpperText(word);
  for (const Abbreviation& entry : g_abbreviations)
    if (entry.key == key) return entry.expansion;
  return {};
}

int AbbreviationCount() {
  return static_cast<int>(g_abbreviations.size());
}

std::string CharacterName(unsigned char c) {
  // Folds the upper range onto the names 32 places below, so 0xE9 (233) uses the entry of 0xC9
  // (201). Bytes with no entry, such as 127 to 160, give an empty string.
  if (c >= 225) c = static_cast<unsigned char>(c - 32);
  if (c >= 32 && c <= 126) return Names()[c - 32];
  if (c >= 161 && c <= 220) return Names()[c - 161 + 95];
  return {};
}

std::string CardinalWords(uint64_t value) {
  return SpokenNumber(value);
}

std::string OrdinalWords(uint64_t value, Gender gender) {
  if (value >= 2000) return CardinalWords(value);
  if (value == 0) return "zero";
  const int digits[4] = {static_cast<int>(value % 10), static_cast<int>(value / 10 % 10),
                         static_cast<int>(value / 100 % 10), static_cast<int>(value / 1000)};
  std::string out;
  for (int place = 0; place < 4; ++place) {
    const int d = digits[place];
    if (d == 0) continue;
    std::string word;
    switch (place) {
      case 0:
        word = OrdinalUnits()[d];
        break;
      case 1:
        word = OrdinalTens()[d];
        break;
      case 2:
        word = OrdinalHundreds()[d];
        break;
      default:
        word = platform::Utf8ToCp1252("milésimo");
        break;
    }
    out.insert(0, " ").insert(0, Gendered(word, gender));
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::string ReadNumberWords(std::string_view text, size_t& pos) {
  const auto digit_at = [&](size_t p) {
    return p < text.size() && IsAsciiDigit(static_cast<unsigned char>(text[p]));
  };
  size_t end = pos;
  bool dash = false;
  while (end < text.size() && (digit_at(end) || text[end] == '-')) {
    dash = dash || text[end] == '-';
    ++end;
  }
  std::string out;
  if (dash) {
    for (size_t p = pos; p < end; ++p) {
      if (text[p] == '-') {
        out += platform::Utf8ToCp1252(" traço");
      } else {
        out += ' ';
        out += Spoken(kUnitWords[text[p] - '0']);
      }
    }
    pos = end;
    return out;
  }
  std::string prefix;
  while (pos < text.size() && text[pos] == '0' && digit_at(pos + 1)) {
    prefix += "zero ";
    ++pos;
  }
  uint64_t value = 0;
  int taken = 0;
  while (taken < 15) {
    if (digit_at(pos)) {
      value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
      ++pos;
      ++taken;
    } else if (text.size() > pos && text[pos] == '.' && digit_at(pos + 1) && digit_at(pos + 2) &&
               digit_at(pos + 3) && !digit_at(pos + 4)) {
      ++pos;
    } else {
      break;
    }
  }
  const std::string_view rest = text.substr(pos);
  const auto follows = [&](std::string_view s) { return rest.substr(0, s.size()) == s; };
  if (follows("\xBA")) {
    pos += 1;
    return OrdinalWords(value, Gender::kMasculine);
  }
  if (follows("\xAA")) {
    pos += 1;
    return OrdinalWords(value, Gender::kFeminine);
  }
  if (follows("o.")) {
    pos += 2;
    return OrdinalWords(value, Gender::kMasculine);
  }
  if (follows("a.")) {
    pos += 2;
    return OrdinalWords(value, Gender::kFeminine);
  }
  if (follows("os.")) {
    pos += 3;
    return OrdinalWords(value, Gender::kMasculine) + "s";
  }
  if (follows("as.")) {
    pos += 3;
    return OrdinalWords(value, Gender::kFeminine) + "s";
  }
  return prefix + CardinalWords(value);
}

std::string ReadWord(std::string_view text, size_t& pos) {
  const size_t start = pos;
  bool consonants = true;
  while (pos < text.size() && IsPortugueseOrSpanishLetter(static_cast<unsigned char>(text[pos]))) {
    consonants =
        consonants && IsPortugueseOrSpanishConsonant(static_cast<unsigned char>(text[pos]));
    ++pos;
    if (pos < text.size() && text[pos] == '-') ++pos;
  }
  const std::string_view word = text.substr(start, pos - start);
  if (!consonants) return std::string(word);
  // A dot inside a name ("www.site") keeps the group as written; a dot that
  // ends the sentence ("o CPF.") does not stop the spelling.
  const bool dot = pos < text.size() && text[pos] == '.';
  if (dot && !DotEndsAt(text, pos + 1)) return std::string(word);
  // A known abbreviation is left for the caller to expand with its dot, and
  // read as its expansion without one ("km"); any other group is spelled.
  std::string expansion = FindAbbreviation(word);
  if (!expansion.empty()) return dot ? std::string(word) : expansion;
  std::string names;
  for (char c : word) names += CharacterName(static_cast<unsigned char>(c));
  return names;
}

namespace {

// The digits at `pos` as words: a date, a time, or a number with its
// decimal parts ("3,5", "1.2.3").
void AppendNumber(std::string_view text, size_t& pos, std::string& out) {
  // A number right behind a word is a word of its own ("A4", "MP3").
  if (!out.empty() && IsPortugueseOrSpanishLetter(static_cast<unsigned char>(out.back())))
    out += ' ';
  std::string words;
  if (ReadDate(text, pos, words) || ReadTime(text, pos, words)) {
    out += words + " ";
    return;
  }
  out += ReadNumberWords(text, pos) + " ";
  while (pos + 1 < text.size() && (text[pos] == ',' || text[pos] == '.') &&
         IsAsciiDigit(static_cast<unsigned char>(text[pos + 1]))) {
    out += platform::Utf8ToCp1252(text[pos] == ',' ? "vírgula " : "ponto ");
    ++pos;
    out += ReadNumberWords(text, pos) + " ";
  }
}

// The word at `pos`, or the expansion of the abbreviation it is when a dot
// that ends a word follows it.
void AppendWord(std::string_view text, size_t& pos, std::string& out) {
  const std::string word = ReadWord(text, pos);
  if (pos >= text.size() || text[pos] != '.' || !DotEndsAt(text, pos + 1)) {
    out += word;
    return;
  }
  const std::string expansion = FindAbbreviation(word);
  if (expansion.empty()) {
    out += word;
    return;
  }
  out += expansion;
  // At the end of the text the dot also ends the sentence.
  if (pos + 1 < text.size()) ++pos;
}

}  // namespace

std::string Normalise(std::string_view input) {
  std::string single;
  if (input.size() == 1) {
    single = CharacterName(static_cast<unsigned char>(input[0]));
    input = single;
  }
  const std::string_view text = input;
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    const bool spaced_dash = pos == 0 ? text.substr(0, 3) == " - "
                                      : text[pos - 1] == ' ' && c == '-' && pos + 1 < text.size() &&
                                            text[pos + 1] == ' ';
    if (spaced_dash) {
      out += ',';
      ++pos;
    } else if (c == '-' && pos + 1 < text.size() &&
               IsAsciiDigit(static_cast<unsigned char>(text[pos + 1]))) {
      out += "menos ";
      ++pos;
    } else if (IsAsciiDigit(c)) {
      AppendNumber(text, pos, out);
    } else if (IsPortugueseOrSpanishLetter(c)) {
      AppendWord(text, pos, out);
    } else if (text.substr(pos, 3) == "...") {
      out += "... ";
      pos += 3;
    } else if (c == '.' && !DotEndsAt(text, pos + 1)) {
      out += " ponto ";
      ++pos;
    } else if (c == ' ' || c == '!' || c == '(' || c == ')' || c == ',' || c == '.' || c == ':' ||
               c == ';' || c == '?') {
      out += static_cast<char>(c);
      ++pos;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // Says nothing, but the words on either side stay apart.
      if (!out.empty() && out.back() != ' ') out += ' ';
      ++pos;
    } else {
      out += " " + CharacterName(c) + " ";
      ++pos;
    }
  }
  return out;
}

}  // namespace ptfront
