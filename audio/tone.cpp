// Tones: WAVE images built in memory and handed to the tone output.
#include "audio/tone.h"

#include <cstdint>
#include <memory>
#include <string>

#include "audio/wav_data.h"
#include "platform/sound.h"
#include "platform/trace.h"

namespace {

constexpr int kToneRate = 11025;
constexpr int kHeaderSize = kWavHeaderSize;
constexpr int kToneImageSize = kToneRate + kHeaderSize + 2;

// The image of the tone that sounds, kept until StopTone.
std::unique_ptr<uint8_t[]> tone_image;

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
  MakeWavHeader(tone_image.get(), length, kToneRate, 1, 8);
  PlayImageOnToneOutput(tone_image.get(), kHeaderSize + length, true);
}

void StopTone() {
  if (!tone_image) return;
  platform::ToneOutputStop();
  tone_image.reset();
}
