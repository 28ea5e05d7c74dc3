// SPDX-License-Identifier: GPL-3.0-or-later
// Number, date and time reading from recorded words. The words come from
// the number-word table the voice generator makes the recordings from; their
// sound files are gathered into one image so that a number is heard without
// gaps between its words.
#include "speech/numbers.h"

#include <cstdio>
#include <string>
#include <vector>

#include "audio/wav_data.h"
#include "console/window.h"
#include "diphone/synth.h"
#include "platform/dirs.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "ptfront/number_words.h"
#include "speech/speak.h"

namespace {

constexpr long long kLimit = 1000000000000000LL;  // 10^15
constexpr size_t kHeader = 44;
constexpr size_t kGatherCapacity = 30000;

// The image being gathered: header and at most kGatherCapacity samples,
// and the files they came from.
struct Gathering {
  std::vector<uint8_t> image = std::vector<uint8_t>(kHeader);
  std::vector<std::string> files;

  size_t samples() const { return image.size() - kHeader; }

  void Play() {
    if (samples() == 0) return;
    // The player refuses the image while a key waits: its words are then
    // not heard, and the trace does not list them.
    if (!KeyAvailable())
      for (const std::string& file : files) platform::Trace("play", file);
    MakeWavHeader(image.data(), static_cast<uint32_t>(samples()), 11025, 1, 8);
    PlayImageAndWait(image.data());
    while (SpeechBusy()) WaitMessage();
    image.resize(kHeader);
    files.clear();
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

void PlayWord(const ptfront::NumberWord& word) {
  PlayRecordedMessage(ptfront::RecordingName(word.name));
}

// The written words of `n` (UTF-8), with a last um or dois made feminine.
std::string NumberText(long long n, bool feminine) {
  if (n < 0 || n >= kLimit) return {};
  return ptfront::JoinNumberWords(ptfront::CardinalSequence(static_cast<uint64_t>(n), feminine),
                                  &ptfront::NumberWord::text);
}

// An outside voice that says the recordings is given the words as one text.
void SayWords(const std::string& utf8) {
  SpeakText(platform::Utf8ToCp1252(utf8));
}

// The written form (UTF-8) of the number word whose recording is `name`;
// empty for a name of none.
std::string WrittenNumberWord(const std::string& name) {
  std::string text;
  ptfront::ForEachNumberWord([&](const ptfront::NumberWord& w) {
    if (text.empty() && name == w.name) text = w.text;
  });
  return text;
}

// The recordings' names back to the words as written, for an outside voice.
std::string WrittenNumberWords(const std::string& words, bool feminine) {
  std::string said;
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string name = words.substr(at, end - at);
    const bool last = end == words.size();
    std::string text = WrittenNumberWord(name);
    if (feminine && last && (name == "um" || name == "dois")) text = name == "um" ? "uma" : "duas";
    if (!text.empty()) said += (said.empty() ? "" : " ") + text;
    at = end + 1;
  }
  return said;
}

// The words between blanks, empty ones left out.
std::vector<std::string> SplitWords(const std::string& words) {
  std::vector<std::string> list;
  size_t at = 0;
  while (at < words.size()) {
    const size_t end = words.find(' ', at);
    const size_t stop = end == std::string::npos ? words.size() : end;
    if (stop > at) list.push_back(words.substr(at, stop - at));
    at = stop + 1;
  }
  return list;
}

// The words' files gathered into as few images as they fit, each played
// whole; a word whose file is missing is left out.
void PlayNumberWordFiles(const std::vector<std::string>& list, bool feminine) {
  Gathering gathering;
  std::vector<uint8_t> samples;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string name = NumberWordFileName(list[i], feminine && i + 1 == list.size());
    const std::string path = platform::ExistingFileAnyCase(SynthLettersDirectory() + name + ".wav");
    if (path.empty() || !ReadWordSamples(path, samples)) continue;
    if (gathering.samples() + samples.size() > kGatherCapacity) gathering.Play();
    gathering.image.insert(gathering.image.end(), samples.begin(), samples.end());
    gathering.files.push_back(path);
  }
  gathering.Play();
}

}  // namespace

std::string NumberToWords(long long n) {
  if (n < 0 || n >= kLimit) return {};
  return ptfront::JoinNumberWords(ptfront::CardinalSequence(static_cast<uint64_t>(n)),
                                  &ptfront::NumberWord::name);
}

std::string NumberWordFileName(const std::string& word, bool feminine_last) {
  if (feminine_last) {
    for (int i = 0; i < 2; ++i)
      if (word == ptfront::kUnitWords[i + 1].name)
        return ptfront::RecordingName(ptfront::kFeminineUnitWords[i].name);
  }
  return ptfront::RecordingName(word);
}

void SpeakNumberWords(const std::string& words, bool feminine) {
  if (EngineSaysRecordings()) {
    const std::string said = WrittenNumberWords(words, feminine);
    if (!said.empty()) SayWords(said);
    return;
  }
  PlayNumberWordFiles(SplitWords(words), feminine);
}

int WeekdayOf(int day, int month, int year) {
  static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  if (month < 3) year -= 1;
  const int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
  return w < 0 ? w + 7 : w;
}

void SpeakDate(int day, int month, int year) {
  if (EngineSaysRecordings()) {
    std::string said = std::string(ptfront::kWeekdayWords[WeekdayOf(day, month, year)].text) +
                       ", " + (day == 1 ? ptfront::kFirstWord.text : NumberText(day, false)) +
                       " de ";
    if (month >= 1 && month <= 12)
      said += std::string(ptfront::kMonthWords[month - 1].text) + " de ";
    SayWords(said + NumberText(year, false));
    return;
  }
  PlayWord(ptfront::kWeekdayWords[WeekdayOf(day, month, year)]);
  if (day == 1)
    PlayWord(ptfront::kFirstWord);
  else
    SpeakNumberWords(NumberToWords(day), false);
  PlayWord(ptfront::kOfWord);
  if (month >= 1 && month <= 12) PlayWord(ptfront::kMonthWords[month - 1]);
  PlayWord(ptfront::kOfWord);
  // The whole year, as it is said: mil novecentos e noventa e nove, dois mil
  // e cem (the reading of 2000 plus its last two digits lost the hundreds).
  SpeakNumberWords(NumberToWords(year), false);
}

void SpeakTime(int hour, int minute) {
  if (EngineSaysRecordings()) {
    std::string said = NumberText(hour, true) + " " + ptfront::kHourWords[hour < 2 ? 0 : 1].text;
    if (minute != 0) {
      said += std::string(" ") + ptfront::kAndWord.text + " " + NumberText(minute, false) + " " +
              ptfront::kMinuteWords[minute < 2 ? 0 : 1].text;
    }
    SayWords(said);
    return;
  }
  SpeakNumberWords(NumberToWords(hour), true);
  PlayWord(ptfront::kHourWords[hour < 2 ? 0 : 1]);
  if (minute != 0) {
    // nove horas e cinco minutos
    PlayWord(ptfront::kAndWord);
    SpeakNumberWords(NumberToWords(minute), false);
    PlayWord(ptfront::kMinuteWords[minute < 2 ? 0 : 1]);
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
