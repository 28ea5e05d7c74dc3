// Number, date and time reading from recorded words. The words come from
// fixed tables; their sound files are gathered into one image so that a
// number is heard without gaps between its words.
#include "speech/numbers.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/wav_data.h"
#include "console/window.h"
#include "diphone/synth.h"
#include "platform/dirs.h"
#include "platform/trace.h"
#include "speech/speak.h"

namespace {

constexpr const char* kUnits[10] = {"zero",  "um",   "dois", "tres", "quatro",
                                    "cinco", "seis", "sete", "oito", "nove"};
constexpr const char* kTeens[10] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                    "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr const char* kTens[10] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                   "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
constexpr const char* kHundreds[10] = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// Scale words of groups 0 (trillions) to 3 (thousands), for "001" and for
// any other group. CP1252: \xE3 is "ã", \xF5 is "õ".
struct ScaleWords {
  const char* one;
  const char* many;
};
constexpr ScaleWords kScales[4] = {
    {"trilh\xE3o ",
     "trilh\xF5"
     "es "},
    {"bilh\xE3o ",
     "bilh\xF5"
     "es "},
    {"milh\xE3o ",
     "milh\xF5"
     "es "},
    {"mil ", "mil "},
};

constexpr const char* kWeekdays[7] = {"Domingo", "Segunda", "Terca", "Quarta",
                                      "Quinta",  "Sexta",   "Sabado"};
constexpr const char* kMonths[12] = {"Janeiro",  "Fevereiro", "Marco",    "Abril",
                                     "Maio",     "Junho",     "Julho",    "Agosto",
                                     "Setembro", "Outubro",   "Novembro", "Dezembro"};

constexpr long long kLimit = 1000000000000000LL;  // 10^15
constexpr size_t kHeader = 44;
constexpr size_t kGatherCapacity = 30000;

std::string ThreeDigitWords(const char* d) {
  const int h = d[0] - '0', t = d[1] - '0', u = d[2] - '0';
  if (h == 0 && t == 0 && u == 0) return {};
  if (h == 1 && t == 0 && u == 0) return "cem";
  std::string words;
  if (h != 0) {
    words = kHundreds[h];
    if (t == 0 && u == 0) return words;
    words += " e ";
  }
  if (t == 1) return words + kTeens[u];
  if (t != 0) {
    words += kTens[t];
    if (u == 0) return words;
    words += " e ";
  }
  if (u != 0) words += kUnits[u];
  return words;
}

std::string GroupWords(const char* digits, int group) {
  std::string words = ThreeDigitWords(digits);
  if (group < 4 && !words.empty()) {
    const bool one = digits[0] == '0' && digits[1] == '0' && digits[2] == '1';
    words += ' ';
    words += one ? kScales[group].one : kScales[group].many;
  }
  return words;
}

// The image being gathered: header and at most kGatherCapacity samples.
struct Gathering {
  std::vector<uint8_t> image = std::vector<uint8_t>(kHeader);

  size_t samples() const { return image.size() - kHeader; }

  void Play() {
    if (samples() == 0) return;
    MakeWavHeader(image.data(), static_cast<uint32_t>(samples()), 11025, 1, 8);
    PlayImageAndWait(image.data());
    while (SpeechBusy()) WaitMessage();
    image.resize(kHeader);
  }
};

// The samples of a word file after its canonical header; false when the
// file does not open.
bool ReadWordSamples(const std::string& path, std::vector<uint8_t>& samples) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  samples.clear();
  if (std::fseek(f, static_cast<long>(kHeader), SEEK_SET) == 0) {
    samples.resize(kGatherCapacity);
    samples.resize(std::fread(samples.data(), 1, kGatherCapacity, f));
  }
  std::fclose(f);
  return true;
}

void PlayLetterMessage(const std::string& word) {
  PlayRecordedMessage("_" + word);
}

}  // namespace

std::string NumberToWords(long long n) {
  if (n < 0 || n >= kLimit) return {};
  if (n == 0) return "zero";
  char digits[16];
  std::snprintf(digits, sizeof digits, "%015lld", n);
  std::array<std::string, 5> groups;
  int last = -1;
  for (int g = 0; g < 5; ++g) {
    groups[g] = GroupWords(digits + 3 * g, g);
    if (!groups[g].empty()) last = g;
  }
  // "e" joins the last group to the ones before it only when that group is
  // under a hundred or whole hundreds: mil e cinco, mil e duzentos, but mil
  // duzentos e trinta e quatro, as it is said.
  const int last_value = last < 0 ? 0 : std::atoi(std::string(digits + 3 * last, 3).c_str());
  const bool joined = last_value < 100 || last_value % 100 == 0;
  std::string words;
  for (int g = 0; g <= last; ++g) {
    if (g == last && !groups[g].empty() && !words.empty() && joined) words += "e ";
    words += groups[g];
  }
  // One thousand is "mil", but one million stays "um milhão".
  if (words.starts_with("um mil") && !words.starts_with("um milh")) words.erase(0, 3);
  return words;
}

std::string NumberWordFileName(const std::string& word, bool feminine_last) {
  std::string plain;
  for (char c : word) {
    if (c == '\xE3')
      plain += 'a';
    else if (c == '\xF5')
      plain += 'o';
    else
      plain += c;
  }
  // "dezessete" and "dezesseis" would share their 8-character name.
  if (plain == "dezessete") plain = "dezeset";
  std::string name = ("_" + plain).substr(0, 8);
  if (feminine_last) {
    if (name == "_um")
      name = "_uma";
    else if (name == "_dois")
      name = "_duas";
  }
  return name;
}

void SpeakNumberWords(const std::string& words, bool feminine) {
  std::vector<std::string> list;
  size_t at = 0;
  while (at < words.size()) {
    const size_t end = words.find(' ', at);
    const size_t stop = end == std::string::npos ? words.size() : end;
    if (stop > at) list.push_back(words.substr(at, stop - at));
    at = stop + 1;
  }
  Gathering gathering;
  std::vector<uint8_t> samples;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string name = NumberWordFileName(list[i], feminine && i + 1 == list.size());
    const std::string path = platform::ExistingFileAnyCase(SynthLettersDirectory() + name + ".wav");
    if (path.empty() || !ReadWordSamples(path, samples)) continue;
    platform::Trace("play", path);
    if (gathering.samples() + samples.size() > kGatherCapacity) gathering.Play();
    gathering.image.insert(gathering.image.end(), samples.begin(), samples.end());
  }
  gathering.Play();
}

int WeekdayOf(int day, int month, int year) {
  static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  if (month < 3) year -= 1;
  const int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
  return w < 0 ? w + 7 : w;
}

void SpeakDate(int day, int month, int year) {
  PlayLetterMessage(kWeekdays[WeekdayOf(day, month, year)]);
  if (day == 1)
    PlayLetterMessage("primeir");
  else
    SpeakNumberWords(NumberToWords(day), false);
  PlayLetterMessage("de");
  if (month >= 1 && month <= 12) PlayLetterMessage(std::string(kMonths[month - 1]).substr(0, 7));
  PlayLetterMessage("de");
  // The whole year, as it is said: mil novecentos e noventa e nove, dois mil
  // e cem (the reading of 2000 plus its last two digits lost the hundreds).
  SpeakNumberWords(NumberToWords(year), false);
}

void SpeakTime(int hour, int minute) {
  SpeakNumberWords(NumberToWords(hour), true);
  PlayLetterMessage(hour < 2 ? "hora" : "horas");
  if (minute != 0) {
    // nove horas e cinco minutos
    PlayLetterMessage("e");
    SpeakNumberWords(NumberToWords(minute), false);
    PlayLetterMessage(minute < 2 ? "minuto" : "minutos");
  }
}

void SpeakCurrentDate() {
  const DateNow now = CurrentDate();
  SpeakDate(now.day, now.month, now.year);
}

void SpeakCurrentTime() {
  const TimeNow now = CurrentTime();
  SpeakTime(now.hour, now.minute);
}
