// Tones and the system beep: WAVE images built in memory and handed to the
// tone output.
#include "audio/tone.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "audio/wav_data.h"
#include "platform/sound.h"
#include "platform/trace.h"

namespace {

constexpr int kToneRate = 11025;
constexpr int kHeaderSize = 44;
constexpr int kToneImageSize = kToneRate + kHeaderSize + 2;

// The image of the tone that sounds, kept until StopTone.
std::unique_ptr<uint8_t[]> tone_image;

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteHeader(uint8_t* image, uint32_t data_length) {
  std::memcpy(image, "RIFF", 4);
  PutLe32(image + 4, data_length + 36);
  std::memcpy(image + 8, "WAVEfmt ", 8);
  PutLe32(image + 16, 16);
  PutLe16(image + 20, 1);  // PCM
  PutLe16(image + 22, 1);  // mono
  PutLe32(image + 24, kToneRate);
  PutLe32(image + 28, kToneRate);
  PutLe16(image + 32, 1);
  PutLe16(image + 34, 8);
  std::memcpy(image + 36, "data", 4);
  PutLe32(image + 40, data_length);
}

// Periods of half 96 and half 160, as many whole periods as fit in a second
// less the header's share, so that the loop joins without a break.
uint32_t WriteTonePeriods(uint8_t* samples, int frequency) {
  const int period = kToneRate / frequency;
  int start = 0;
  for (int k = 0;; ++k) {
    start = static_cast<int>(static_cast<int64_t>(k) * kToneRate / frequency);
    if (kHeaderSize + start > kToneRate - period) break;
    int next = static_cast<int>(static_cast<int64_t>(k + 1) * kToneRate / frequency);
    for (int i = start; i < next; ++i) samples[i] = i - start < period / 2 ? 96 : 160;
  }
  // A frequency so low that no period fits leaves no sample to quieten.
  if (start > 0) samples[start - 1] = 128;
  return static_cast<uint32_t>(start);
}

// Plays a WAVE image on the tone output, read by the player's own parser.
void PlayImageOnToneOutput(const uint8_t* image, size_t size, bool loop) {
  WavMemory memory{image, size, 0};
  WavFormat format;
  uint32_t data_size = 0;
  if (!ReadWavHeader(MemorySource(memory), format, data_size)) return;
  if (data_size > size - memory.offset) data_size = static_cast<uint32_t>(size - memory.offset);
  platform::ToneOutputPlay(image + memory.offset, data_size, format.rate, format.bits,
                           format.channels, loop);
}

}  // namespace

void StartTone(int frequency) {
  StopTone();
  if (frequency < 1) return;
  platform::Trace("tone", std::to_string(frequency));
  tone_image = std::make_unique<uint8_t[]>(kToneImageSize);
  uint32_t length = WriteTonePeriods(tone_image.get() + kHeaderSize, frequency);
  WriteHeader(tone_image.get(), length);
  PlayImageOnToneOutput(tone_image.get(), kHeaderSize + length, true);
}

void StopTone() {
  if (!tone_image) return;
  platform::ToneOutputStop();
  tone_image.reset();
}

void SystemBeep() {
  // 880 Hz for 150 ms, fading out so that it ends without a click.
  constexpr int kBeepSamples = kToneRate * 150 / 1000;
  constexpr double kPi = 3.14159265358979323846;
  uint8_t image[kHeaderSize + kBeepSamples];
  WriteHeader(image, kBeepSamples);
  for (int i = 0; i < kBeepSamples; ++i) {
    double fade = 1.0 - static_cast<double>(i) / kBeepSamples;
    double wave = std::sin(2 * kPi * 880 * i / kToneRate);
    image[kHeaderSize + i] = static_cast<uint8_t>(std::lround(128 + 80 * fade * wave));
  }
  platform::Trace("beep", "sistema");
  PlayImageOnToneOutput(image, sizeof image, false);
}
