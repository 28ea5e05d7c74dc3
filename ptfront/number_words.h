// SPDX-License-Identifier: GPL-3.0-or-later
// The words numbers, dates and times are said with, in one table for every
// reader of them: the built-in voice reads numbers from recordings named
// after these words, the voice generator makes those recordings, and the
// MBROLA voice's normaliser writes the same words for its rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ptfront {

struct NumberWord {
  // How the number reader writes the word and names its recording: CP1252,
  // no accents but the "ã" and "õ" of milhão and its kin ("tres", "Terca").
  const char* name;
  // The word as written and said, UTF-8 ("três", "terça-feira").
  const char* text;
  // The sound the recording is made to have, in the phoneme names of the
  // voice generator's source; the generator checks every rendering against it.
  const char* phonemes;
  // Rendered from `phonemes`: the source's own reading of `text` is wrong.
  bool from_phonemes = false;
};

// Indexed by the digit; the tens and hundreds have no words for 0 (and the
// tens none for 1: those are the teens).
inline constexpr NumberWord kUnitWords[10] = {
    {"zero", "zero", "zE*U"},       {"um", "um", "u~N"},
    {"dois", "dois", "doIs"},       {"tres", "três", "tRes"},
    {"quatro", "quatro", "kwatRU"}, {"cinco", "cinco", "siNkU"},
    {"seis", "seis", "seIs"},       {"sete", "sete", "sEtSy"},
    {"oito", "oito", "oItU"},       {"nove", "nove", "nOvy"},
};
// The feminine forms of um and dois: uma hora, duas horas.
inline constexpr NumberWord kFeminineUnitWords[2] = {
    {"uma", "uma", "um&"},
    {"duas", "duas", "du&s"},
};
inline constexpr NumberWord kTeenWords[10] = {
    {"dez", "dez", "dEs"},
    {"onze", "onze", "oNzy"},
    {"doze", "doze", "dozy"},
    {"treze", "treze", "tRezy"},
    {"quatorze", "quatorze", "kwato*@-zy"},
    {"quinze", "quinze", "kiNzy"},
    {"dezesseis", "dezesseis", "dezeseIs"},
    {"dezessete", "dezessete", "dezesEtSy"},
    {"dezoito", "dezoito", "dezoItU"},
    {"dezenove", "dezenove", "dezenOvy"},
};
inline constexpr NumberWord kTenWords[10] = {
    {"", "", ""},
    {"", "", ""},
    {"vinte", "vinte", "viNtSy"},
    {"trinta", "trinta", "tRiNt&"},
    {"quarenta", "quarenta", "kwa*eINt&"},
    {"cinquenta", "cinquenta", "siNkweINt&"},
    {"sessenta", "sessenta", "seseINt&"},
    {"setenta", "setenta", "seteINt&"},
    {"oitenta", "oitenta", "oIteINt&"},
    {"noventa", "noventa", "noveINt&"},
};
inline constexpr NumberWord kHundredWord = {"cem", "cem", "seIN"};
inline constexpr NumberWord kHundredWords[10] = {
    {"", "", ""},
    {"cento", "cento", "seINtU"},
    {"duzentos", "duzentos", "duzeINtUs"},
    {"trezentos", "trezentos", "tRezeINtUs"},
    {"quatrocentos", "quatrocentos", "kwatRoseINtUs"},
    {"quinhentos", "quinhentos", "kin^eINtUs"},
    {"seiscentos", "seiscentos", "seIseINtUs"},
    {"setecentos", "setecentos", "seteseINtUs"},
    {"oitocentos", "oitocentos", "oItoseINtUs"},
    {"novecentos", "novecentos", "noveseINtUs"},
};

// The scale words of the groups of three digits from the highest, trillions
// to thousands: the first for a group of exactly one, the second for more.
// CP1252 names: \xE3 is "ã", \xF5 is "õ".
inline constexpr NumberWord kScaleWords[4][2] = {
    {{"trilh\xE3o", "trilhão", "tRilj&U~"},
     {"trilh\xF5"
      "es",
      "trilhões", "tRiljo~js"}},
    {{"bilh\xE3o", "bilhão", "bilj&U~"},
     {"bilh\xF5"
      "es",
      "bilhões", "biljo~js"}},
    {{"milh\xE3o", "milhão", "milj&U~"},
     {"milh\xF5"
      "es",
      "milhões", "miljo~js"}},
    {{"mil", "mil", "miU"}, {"mil", "mil", "miU"}},
};

// The source reads a lone "e" as the letter's name, so its recording is made
// from the phoneme of the spoken conjunction.
inline constexpr NumberWord kAndWord = {"e", "e", "i", true};
inline constexpr NumberWord kOfWord = {"de", "de", "dZy"};
inline constexpr NumberWord kFirstWord = {"primeiro", "primeiro", "pRimeI*U"};
inline constexpr NumberWord kHourWords[2] = {
    {"hora", "hora", "O*&"},
    {"horas", "horas", "O*&s"},
};
inline constexpr NumberWord kMinuteWords[2] = {
    {"minuto", "minuto", "minutU"},
    {"minutos", "minutos", "minutUs"},
};

// Sunday first.
inline constexpr NumberWord kWeekdayWords[7] = {
    {"Domingo", "domingo", "domiNgU"},        {"Segunda", "segunda-feira", "segu~Nd&feI*&"},
    {"Terca", "terça-feira", "te*@-s&feI*&"}, {"Quarta", "quarta-feira", "kwa*@-t&feI*&"},
    {"Quinta", "quinta-feira", "kiNt&feI*&"}, {"Sexta", "sexta-feira", "sest&feI*&"},
    {"Sabado", "sábado", "sab&dU"},
};
// January first.
inline constexpr NumberWord kMonthWords[12] = {
    {"Janeiro", "janeiro", "Z&neI*U"},
    {"Fevereiro", "fevereiro", "feve*eI*U"},
    {"Marco", "março", "ma*@-sU"},
    {"Abril", "abril", "abRiU"},
    {"Maio", "maio", "maIU"},
    {"Junho", "junho", "Zu~n^U"},
    {"Julho", "julho", "ZuljU"},
    {"Agosto", "agosto", "agostU"},
    {"Setembro", "setembro", "seteImbRU"},
    {"Outubro", "outubro", "owtubRU"},
    {"Novembro", "novembro", "noveImbRU"},
    {"Dezembro", "dezembro", "dezeImbRU"},
};

// The recording of a word's name, without folder and ".wav": "_" and the
// first 7 characters, "ã" and "õ" read as "a" and "o". "dezessete" is
// "_dezeset" so that it differs from "dezesseis".
inline std::string RecordingName(std::string_view name) {
  if (name == "dezessete") return "_dezeset";
  std::string file = "_";
  for (char c : name.substr(0, 7)) file += c == '\xE3' ? 'a' : c == '\xF5' ? 'o' : c;
  return file;
}

// Calls `f` with every word that has a recording, each once.
template <class F>
void ForEachNumberWord(F f) {
  auto all = [&f](const auto& words) {
    for (const NumberWord& w : words)
      if (*w.name) f(w);
  };
  all(kUnitWords);
  all(kFeminineUnitWords);
  all(kTeenWords);
  all(kTenWords);
  f(kHundredWord);
  all(kHundredWords);
  for (const auto& scale : kScaleWords) {
    f(scale[0]);
    if (scale[1].name != std::string_view(scale[0].name)) f(scale[1]);
  }
  f(kAndWord);
  f(kOfWord);
  f(kFirstWord);
  all(kHourWords);
  all(kMinuteWords);
  all(kWeekdayWords);
  all(kMonthWords);
}

// The words of a number below 10^15, from the highest group down, with "e"
// before the last group when it is under a hundred or whole hundreds
// (dois mil e vinte e seis, mil e cem, but mil duzentos e trinta e quatro);
// a thousand is "mil", never "um mil". With `feminine`, a last um or dois
// becomes uma or duas.
std::vector<const NumberWord*> CardinalSequence(uint64_t value, bool feminine = false);

// The words joined by blanks, each as `field` gives it; a last scale word
// keeps a blank after it ("dois milhões ").
std::string JoinNumberWords(const std::vector<const NumberWord*>& words,
                            const char* NumberWord::*field);

}  // namespace ptfront
