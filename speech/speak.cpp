// Stand-in for the speaking operations until the speech service lands:
// everything that would be heard goes to the trace only.
#include "speech/speak.h"

#include <cstring>
#include <string>

#include "console/screen.h"
#include "console/window.h"
#include "platform/trace.h"

void SpeakText(std::string_view text) { platform::Trace("speak", text); }
void SpeakChar(uint8_t c) { platform::Trace("char", std::string(1, static_cast<char>(c))); }
void SpellText(std::string_view text) {
  for (char c : text) SpeakChar(static_cast<uint8_t>(c));
}
void PlayRecordedMessage(std::string_view key) { platform::Trace("play", key); }
bool RecordedMessageExists(std::string_view) { return false; }
void WriteAndSpeak(std::string_view text) {
  StdOutWrite(text);
  SpeakText(text);
}
void WriteLineAndSpeak(std::string_view text) {
  WriteAndSpeak(text);
  StdOutLineEnd();
}
void WriteAndSpeakNumber(long long n) { WriteAndSpeak(std::to_string(n)); }
uint8_t ReadKeyAndSpeak() {
  const uint8_t k = WaitKey();
  SpeakChar(k);
  return k;
}
void SoundBeep() { platform::Trace("beep"); }
void SoundClick() { platform::Trace("click"); }
bool SpeechBusy() { return false; }
void WaitSpeechEnd() {}
void SilenceSpeech() {}
void PlayImageAndWait(const uint8_t*) {}
void MakeWavHeader(uint8_t* image, uint32_t data_length, uint32_t sample_rate, int channels,
                   int bits) {
  auto put32 = [](uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const uint32_t align = static_cast<uint32_t>(channels * bits / 8);
  std::memcpy(image, "RIFF", 4);
  put32(image + 4, data_length + 36);
  std::memcpy(image + 8, "WAVEfmt ", 8);
  put32(image + 16, 16);
  image[20] = 1, image[21] = 0;
  image[22] = static_cast<uint8_t>(channels), image[23] = 0;
  put32(image + 24, sample_rate);
  put32(image + 28, sample_rate * align);
  image[32] = static_cast<uint8_t>(align), image[33] = 0;
  image[34] = static_cast<uint8_t>(bits), image[35] = 0;
  std::memcpy(image + 36, "data", 4);
  put32(image + 40, data_length);
}
