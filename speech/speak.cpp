// SPDX-License-Identifier: GPL-3.0-or-later
// Speaking texts, letters and recorded messages. A text goes whole to the
// outside engine when one is active; otherwise it is cut into pieces at the
// front (zeros, digit runs, runs of words, single characters) and each piece
// goes to its producer. Between pieces a waiting key stops the text, and
// every producer leaves the key in the queue for the dialogue that reads it.
#include "speech/speak.h"

#include <array>
#include <chrono>
#include <random>
#include <string>

#include "audio/wav_data.h"
#include "audio/wav_player.h"
#include "console/screen.h"
#include "console/window.h"
#include "diphone/synth.h"
#include "diphone/translate.h"
#include "engines/dispatcher.h"
#include "platform/dirs.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "ptfront/number_words.h"
#include "speech/numbers.h"
#include "speech/recorded_words.h"
#include "speech/service_state.h"

namespace {

constexpr uint32_t kImageRate = 11025;
constexpr size_t kHeader = kWavHeaderSize;
constexpr size_t kClickSamples = 256;
constexpr size_t kBeepSamples = 512;
// The translator is given at most this many characters at once. A longer run
// of words is taken in several pieces, cut between words, so that none of it
// goes unsaid.
constexpr size_t kMaxWordRun = 999;

std::array<uint8_t, kHeader + kClickSamples> MakeClickSound() {
  std::array<uint8_t, kHeader + kClickSamples> image{};
  std::minstd_rand random(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> noise(0, 59);
  for (size_t i = 0; i < kClickSamples; ++i) {
    image[kHeader + i] = static_cast<uint8_t>(i < 64 ? 128 + noise(random) : 128);
  }
  return image;
}

std::array<uint8_t, kHeader + kClickSamples> g_click = MakeClickSound();

// Words are runs of letters and blanks, and every byte above ASCII counts
// as a letter: the translator has something to say for each.
bool InWordRun(unsigned char c) {
  return c == ' ' || platform::IsAsciiLetterOrHigh(c);
}

void WaitWhileBusy() {
  while (SpeechBusy()) WaitMessage();
}

// Said by the built-in voice when the outside engine failed mid-run.
constexpr char kEngineLostText[] =
    "A voz externa deixou de responder. Continuo com a voz do programa.";

// An outside engine that failed in the middle of the run (its daemon went
// away, the library reported an error) is given up for the rest of it: the
// built-in voice takes over. The loss is only noted here, since this runs
// inside SpeechBusy; the next SpeakText says it. True when it happened now.
bool NoteEngineLoss() {
  SpeechServiceState& state = SpeechState();
  if (!state.engine_active || !EngineLost()) return false;
  state.engine_active = false;
  state.engine_given_up = true;
  state.engine_loss_unsaid = true;
  state.engine_speech_pending = false;
  EngineStop();
  return true;
}

// A run of words to the built-in synthesiser, each buffer of its sound
// played to its end (or cut) before the next is built.
void SpeakWords(std::string_view run) {
  const std::string shown(platform::TrimBlanks(run));
  if (!shown.empty()) platform::Trace("synth", shown);
  SpeakPhonetic(TranslateText(run), PlayImageAndWait);
}

// The length of the run of word characters at the front, taken in pieces of
// at most kMaxWordRun characters that end at a blank where one can.
size_t WordRunLength(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && InWordRun(static_cast<unsigned char>(text[n]))) ++n;
  if (n > kMaxWordRun) {
    const size_t blank = text.substr(0, kMaxWordRun).find_last_of(' ');
    n = blank != std::string_view::npos && blank > 0 ? blank + 1 : kMaxWordRun;
  }
  return n;
}

// Keys beginning with "_" are the suite's shared words.
const std::string& RecordedMessageDirectory(std::string_view key) {
  const SpeechServiceState& state = SpeechState();
  return !key.empty() && key[0] == '_' ? state.letters_directory : state.messages_directory;
}

// The name (CP1252) the recording of character `c` says; empty for a
// character that has none.
std::string CharacterName(int c) {
  const char* text = speech_words::CharacterText(c);
  return text ? platform::Utf8ToCp1252(text) : std::string();
}

// The text the recording of a "_" key says (CP1252): a character's name, a
// letter of the phonetic alphabet, a number word or a line editor's
// message; empty for a key of none of them.
std::string RecordedWordText(std::string_view key) {
  if (key.size() < 2 || key[0] != '_') return {};
  const std::string_view rest = key.substr(1);
  const auto code_of = [](std::string_view digits) {
    const platform::ParsedInteger n = platform::ParseInteger(digits);
    return n.whole && digits[0] != '-' && digits[0] != '+' ? n.value : -1;
  };
  if (const int code = code_of(rest); code >= 0)
    return code <= 255 ? CharacterName(code) : std::string();
  if (rest.starts_with("FON")) {
    if (const int code = code_of(rest.substr(3)); code >= 0)
      return platform::Utf8ToCp1252(speech_words::PhoneticText(code));
  }
  if (const char* text = speech_words::MessageText(key)) return platform::Utf8ToCp1252(text);
  std::string found;
  ptfront::ForEachNumberWord([&](const ptfront::NumberWord& w) {
    if (found.empty() && ptfront::RecordingName(w.name) == key)
      found = platform::Utf8ToCp1252(w.text);
  });
  return found;
}

// Hands a text the recordings would have said to the outside voice.
// The trace shows `kind` and `what` as it does for the recording.
void SayInsteadOfRecording(const std::string& text, const char* kind, std::string_view what) {
  WaitSpeechEnd();
  if (text.empty() || KeyAvailable()) return;
  platform::Trace(kind, what);
  SpeakText(text);
}

}  // namespace

bool EngineSaysRecordings() {
  const SpeechServiceState& state = SpeechState();
  return state.engine_active && !state.keep_recordings;
}

void PlaySoundFile(const std::string& path, const char* kind, const std::string& what) {
  // The player refuses to start while a key waits; asking first keeps such
  // sounds out of the trace.
  if (KeyAvailable()) return;
  platform::Trace(kind, what);
  const std::string file = platform::ExistingFileAnyCase(path);
  if (!file.empty()) PlayWavFile(file);
}

bool SpeechBusy() {
  if (KeyAvailable()) {
    SilenceSpeech();
    return false;
  }
  if (SpeechState().engine_active) {
    if (AudioBusy()) return true;
    const bool busy = EngineBusy(false);
    return NoteEngineLoss() ? AudioBusy() : busy;
  }
  return AudioBusy();
}

void WaitSpeechEnd() {
  SpeechServiceState& state = SpeechState();
  if (!state.engine_speech_pending) return;
  WaitWhileBusy();
  state.engine_speech_pending = false;
}

void SilenceSpeech() {
  SpeechServiceState& state = SpeechState();
  StopPlayback();
  state.silenced = true;
  if (state.engine_active && (EngineBusy(false) || state.chosen_engine_kind == 3)) EngineSilence();
  PostConsoleMessage(ConsoleMessage::kSpeechWake, 0, 0);
}

void PlayImageAndWait(const uint8_t* image) {
  WaitSpeechEnd();
  PlayWavImage(image);
  WaitWhileBusy();
}

std::string CharSoundPath(uint8_t c) {
  return SynthLettersDirectory() + "_" + std::to_string(c) + ".wav";
}

void SpeakChar(uint8_t c) {
  if (EngineSaysRecordings()) {
    SayInsteadOfRecording(CharacterName(c), "char", std::string(1, static_cast<char>(c)));
    return;
  }
  WaitSpeechEnd();
  PlaySoundFile(CharSoundPath(c), "char", std::string(1, static_cast<char>(c)));
}

void SpellText(std::string_view text) {
  if (EngineSaysRecordings()) {
    // One text of names, a pause between them: the engine says it as fast
    // as letters are spelled, and a key cuts it like any other text.
    std::string names;
    for (char c : text) {
      const std::string name = CharacterName(static_cast<uint8_t>(c));
      if (!name.empty()) names += (names.empty() ? "" : ", ") + name;
    }
    SayInsteadOfRecording(names, "spell", text);
    return;
  }
  for (char c : text) {
    if (KeyAvailable()) return;
    SpeakChar(static_cast<uint8_t>(c));
  }
}

std::string RecordedMessagePath(std::string_view key) {
  return platform::ExistingFileAnyCase(RecordedMessageDirectory(key) + std::string(key) + ".wav");
}

bool RecordedMessageExists(std::string_view key) {
  return !RecordedMessagePath(key).empty();
}

void PlayRecordedMessage(std::string_view key) {
  if (EngineSaysRecordings()) {
    const std::string text = RecordedWordText(key);
    if (!text.empty()) {
      SayInsteadOfRecording(text, "word", key);
      return;
    }
  }
  WaitSpeechEnd();
  std::string path = RecordedMessagePath(key);
  if (path.empty()) path = RecordedMessageDirectory(key) + std::string(key) + ".wav";
  PlaySoundFile(path, "play", path);
}

void WriteAndSpeak(std::string_view text) {
  StdOutWrite(text);
  SpeakText(text);
}

void WriteLineAndSpeak(std::string_view text) {
  WriteAndSpeak(text);
  StdOutLineEnd();
}

void WriteAndSpeakNumber(long long n) {
  WriteAndSpeak(std::to_string(n));
}

uint8_t ReadKeyAndSpeak() {
  const uint8_t key = WaitKey();
  SilenceSpeech();
  SpeakChar(key);
  return key;
}

void SoundClick() {
  WaitSpeechEnd();
  platform::Trace("click");
  // The click is a burst of noise: shortening its pitch periods would eat it.
  const bool period_cut = PeriodCut();
  SetPeriodCut(false);
  MakeWavHeader(g_click.data(), kClickSamples, kImageRate, 1, 8);
  PlayWavImage(g_click.data());
  WaitWhileBusy();
  SetPeriodCut(period_cut);
}

// The beep is short and always heard whole: keys typed meanwhile wait for
// it and stay queued, so that typing ahead past a beep loses nothing.
void SoundBeep() {
  WaitSpeechEnd();
  constexpr uint8_t kPattern[8] = {128, 112, 96, 80, 64, 80, 96, 112};
  std::array<uint8_t, kHeader + kBeepSamples> image;
  for (size_t i = 0; i < kBeepSamples; ++i) image[kHeader + i] = kPattern[i % 8];
  image[kHeader + kBeepSamples - 1] = 128;
  MakeWavHeader(image.data(), kBeepSamples, kImageRate, 1, 8);
  platform::Trace("beep");
  const bool stop_on_key = StopOnKey();
  SetStopOnKey(false);
  PlayWavImage(image.data());
  while (AudioBusy()) WaitMessage();
  SetStopOnKey(stop_on_key);
}

void SoundAlarm() {
  while (KeyAvailable()) WaitKey();
  SoundBeep();
}

void InterruptiblePause(int milliseconds) {
  platform::Trace("pause", std::to_string(milliseconds));
  if (CapturePause(milliseconds)) return;
  // A key makes every step empty, but the loop keeps its count so that the
  // pause ends where it would have.
  for (int n = milliseconds / 50; n > 0; --n) {
    if (!KeyAvailable()) PauseMs(50);
  }
}

void PunctuationPause(std::string_view text) {
  if (text.empty() || KeyAvailable()) return;
  WaitWhileBusy();
  const char c = text[0];
  SpeakChar(static_cast<uint8_t>(c));
  const bool blank_follows = text.size() >= 2 && text[1] == ' ';
  const SpeechServiceState& state = SpeechState();
  switch (c) {
    case '(':
    case ')':
    case ':':
    case ';':
      InterruptiblePause(state.pause_colon);
      break;
    case ',':
    case '-':
      if (blank_follows) InterruptiblePause(state.pause_comma);
      break;
    case '.':
      if (blank_follows) InterruptiblePause(state.pause_full_stop);
      break;
    default:
      break;
  }
}

namespace {

// Zeros at the front are said one by one: "007" is zero, zero, sete.
void SpeakLeadingZeros(std::string_view& text) {
  while (!text.empty() && text[0] == '0') {
    PlayRecordedMessage("_zero");
    text.remove_prefix(1);
  }
}

// A run of digits and hyphens from a digit 1-9. Up to six digits are read
// as a number; longer strings, telephone numbers and dates are spelled.
void SpeakDigitRun(std::string_view& text) {
  size_t n = 0;
  while (n < text.size() &&
         (platform::IsAsciiDigit(static_cast<unsigned char>(text[n])) || text[n] == '-'))
    ++n;
  const std::string_view run = text.substr(0, n);
  if (run.find('-') != std::string_view::npos || n >= 7) {
    SpellText(run);
  } else {
    SpeakNumberWords(NumberToWords(std::stoll(std::string(run))), false);
  }
  text.remove_prefix(n);
}

// A run of words to the voice, "www" spelled. The hyphen of a hyphenated
// word is neither named nor paused on.
void SpeakWordRun(std::string_view& text) {
  const size_t n = WordRunLength(text);
  const std::string_view run = text.substr(0, n);
  if (platform::Cp1252UpperText(run) == "WWW")
    SpellText(run);
  else
    SpeakWords(run);
  text.remove_prefix(n);
  if (text.size() >= 2 && text[0] == '-' &&
      platform::IsAsciiLetterOrHigh(static_cast<unsigned char>(text[1]))) {
    text.remove_prefix(1);
  }
}

// A run of one repeated character is named four times, then clicked:
// "*****" should not be read out in full.
struct Repeats {
  unsigned char last = ' ';
  int count = 0;
};

// True when `c` is past the third repeat of its run: it is clicked instead.
bool ClickRepeat(Repeats& repeats, unsigned char c) {
  if (c != repeats.last) {
    repeats.last = c;
    repeats.count = 0;
    return false;
  }
  if (++repeats.count <= 3) return false;
  SoundClick();
  return true;
}

// A hyphen before a blank or another hyphen is a pause, before a digit the
// minus sign; otherwise it is named.
void SpeakHyphen(std::string_view text) {
  const unsigned char next = text.size() < 3 ? ' ' : static_cast<unsigned char>(text[1]);
  if (next == ' ' || next == '-')
    PunctuationPause(text);
  else if (platform::IsAsciiDigit(next))
    PlayRecordedMessage("_MENOS");
  else
    SpeakChar('-');
}

// Blanks are silent, punctuation pauses, any other sign is named.
void SpeakSign(std::string_view text) {
  switch (text[0]) {
    case '\t':
    case ' ':
      break;
    case '(':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';':
      PunctuationPause(text);
      break;
    default:
      if (!KeyAvailable()) SpeakChar(static_cast<uint8_t>(text[0]));
      break;
  }
}

// The character at the front of `text`, neither a digit nor of a word. The
// hyphen and the colon of "://" are said even past a clicked repeat.
void SpeakSingleChar(std::string_view text, Repeats& repeats) {
  const bool clicked = ClickRepeat(repeats, static_cast<unsigned char>(text[0]));
  if (text[0] == '-')
    SpeakHyphen(text);
  else if (text.starts_with("://"))
    SpellText(text.substr(0, 1));
  else if (!clicked)
    SpeakSign(text);
}

// The built-in voice's way with a text: pieces taken from its front (zeros,
// digit runs, runs of words, single characters), each to its producer.
void SpeakPieces(std::string_view input) {
  SpeechServiceState& state = SpeechState();
  // The blank at the end gives a final full stop its pause and ends every run.
  std::string buffer(input);
  buffer += ' ';
  state.silenced = false;
  Repeats repeats;
  std::string_view text = buffer;
  while (!state.silenced && !text.empty()) {
    if (KeyAvailable()) {
      SilenceSpeech();
      break;
    }
    SpeakLeadingZeros(text);
    if (text.empty()) break;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (first >= '1' && first <= '9') {
      SpeakDigitRun(text);
    } else if (InWordRun(first)) {
      SpeakWordRun(text);
    } else {
      SpeakSingleChar(text, repeats);
      text.remove_prefix(1);
    }
  }
}

}  // namespace

void SpeakText(std::string_view text) {
  SpeechServiceState& state = SpeechState();
  platform::Trace("speak", text);
  if (state.engine_active) {
    WaitWhileBusy();
    if (KeyAvailable()) return;
    if (!NoteEngineLoss()) {
      EngineSpeak(text);
      state.engine_speech_pending = true;
      if (!NoteEngineLoss()) return;
    }
    // The engine could not take this text: the built-in voice says it.
  }
  if (state.engine_loss_unsaid) {
    state.engine_loss_unsaid = false;
    SpeakText(kEngineLostText);
  }
  SpeakPieces(text);
}
