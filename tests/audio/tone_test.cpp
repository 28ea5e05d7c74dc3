// SPDX-License-Identifier: GPL-3.0-or-later
// Tones and the system beep on their own output, captured by SDL's disk
// driver apart from the player's device.
#include <gtest/gtest.h>

#include "audio/wav_player.h"
#include "console/window.h"
#include "platform/sound.h"
#include "tests/audio/audio_test_util.h"

namespace {

using audiotest::Bytes;

// The tone's second, sample by sample: period k starts at k * 11025 / f,
// its first (11025 / f) / 2 samples are 96 and the rest 160; the data ends
// at the first period start s with 44 + s > 11025 - 11025 / f, on a 128.
Bytes ToneSecond(int f) {
  const long c = 11025 / f;
  Bytes out;
  for (long k = 0;; ++k) {
    long s = k * 11025 / f;
    if (44 + s > 11025 - c) break;
    long next = (k + 1) * 11025 / f;
    for (long i = s; i < next; ++i) out.push_back(i - s < c / 2 ? 96 : 160);
  }
  if (!out.empty()) out.back() = 128;
  return out;
}

// `count` samples of the tone, looped.
Bytes Looped(const Bytes& second, size_t count) {
  Bytes out;
  while (out.size() < count) out.push_back(second[out.size() % second.size()]);
  return out;
}

Bytes Head(const Bytes& b, size_t n) {
  return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size())));
}

class ToneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audiotest::UseDiskAudio();
    audiotest::CaptureInto(dir / "played.raw");
  }
  void TearDown() override { platform::StopTone(); }
  // The tone output writes the player's capture name with ".tone" added.
  Bytes Capture(const std::string& name = "played.raw.tone") const {
    return audiotest::WithoutLeadIn(audiotest::ReadFile(dir / name), 128);
  }
  audiotest::ScratchDir dir;
};

TEST_F(ToneTest, ToneOf200MsIsTheSquareWaveFromItsFirstSample) {
  struct Case {
    int frequency;
    size_t data_length;  // worked out by hand from the rule above
  };
  for (Case c : {Case{800, 10969}, Case{100, 10914}, Case{1600, 10976}}) {
    SCOPED_TRACE(c.frequency);
    std::string name = "tone" + std::to_string(c.frequency) + ".raw";
    audiotest::CaptureInto(dir / name);
    name += ".tone";
    platform::StartTone(c.frequency);
    PauseMs(200);
    platform::StopTone();
    const Bytes second = ToneSecond(c.frequency);
    EXPECT_EQ(second.size(), c.data_length);
    const Bytes capture = Capture(name);
    // 200 ms is about 2205 samples; the device stops within a few periods.
    ASSERT_GE(capture.size(), 1800u);
    EXPECT_LE(capture.size(), 4000u);
    EXPECT_EQ(capture, Looped(second, capture.size()));
  }
}

TEST_F(ToneTest, ToneLoopsOverItsSecond) {
  platform::StartTone(1000);
  PauseMs(1300);
  platform::StopTone();
  const Bytes second = ToneSecond(1000);
  ASSERT_EQ(second.size(), 10980u);
  const Bytes capture = Capture();
  ASSERT_GT(capture.size(), second.size() + 2000);
  EXPECT_EQ(capture[10979], 128);
  EXPECT_EQ(capture[10980], 96);
  EXPECT_EQ(capture, Looped(second, capture.size()));
}

TEST_F(ToneTest, NewToneReplacesTheOneSounding) {
  platform::StartTone(800);
  PauseMs(100);
  platform::StartTone(400);
  PauseMs(100);
  platform::StopTone();
  const Bytes capture = Capture();
  const Bytes low = ToneSecond(400);
  // The 400 Hz tone opens the output afresh, so the capture is its own.
  ASSERT_GE(capture.size(), 800u);
  EXPECT_EQ(capture, Looped(low, capture.size()));
}

TEST_F(ToneTest, ToneSoundsBesideThePlayerWithoutTouchingIt) {
  const Bytes samples = audiotest::Ramp8(4000);
  const Bytes image = audiotest::MakeWav(audiotest::WavSpec{}, samples);
  PlayWavImage(image.data(), image.size());
  platform::StartTone(800);
  PauseMs(150);
  platform::StopTone();
  while (AudioBusy()) WaitMessage();
  Bytes expected = samples;
  expected.back() = 128;
  const Bytes played = Capture("played.raw");
  ASSERT_GE(played.size(), expected.size());
  EXPECT_EQ(Head(played, expected.size()), expected);
  EXPECT_TRUE(audiotest::SilentFrom(played, expected.size(), 128));
  const Bytes tone = Capture();
  ASSERT_GE(tone.size(), 1000u);
  EXPECT_EQ(tone, Looped(ToneSecond(800), tone.size()));
}

TEST_F(ToneTest, SystemBeepIsAShortChimeThatReturnsAtOnce) {
  platform::SystemBeep();
  PauseMs(400);
  // The beep's output closes when the player next opens its device.
  const Bytes image = audiotest::MakeWav(audiotest::WavSpec{}, audiotest::Ramp8(300));
  PlayWavImage(image.data(), image.size());
  while (AudioBusy()) WaitMessage();
  const Bytes beep = Capture();
  ASSERT_GE(beep.size(), 3000u);
  size_t last_loud = 0, loud = 0;
  for (size_t i = 0; i < beep.size(); ++i) {
    if (std::abs(beep[i] - 128) > 8) {
      ++loud;
      last_loud = i;
    }
  }
  // About 150 ms of sound at 11025 Hz, fading out, then silence.
  EXPECT_GT(loud, 800u);
  EXPECT_LT(last_loud, 1654u);
  EXPECT_TRUE(audiotest::SilentFrom(beep, 1654, 128));
}

TEST_F(ToneTest, StopToneWithoutAToneDoesNothing) {
  platform::StopTone();
  EXPECT_FALSE(std::filesystem::exists(dir / "played.raw.tone"));
}

}  // namespace
