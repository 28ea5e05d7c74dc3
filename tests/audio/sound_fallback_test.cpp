// SPDX-License-Identifier: GPL-3.0-or-later
// With no sound driver that works, the player and the tones still run, in
// silence, at the pace of real playback.
#include <gtest/gtest.h>

#include <chrono>

#include "audio/wav_player.h"
#include "console/window.h"
#include "platform/sound.h"
#include "tests/audio/audio_test_util.h"

namespace {

TEST(SoundFallback, NoDriverPlaysSilentlyAtThePaceOfTheSound) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setenv("AUDIRA_CONSOLE", "nenhum", 0);
  audiotest::ScratchDir dir;
  const std::string path = dir / "half-second.wav";
  audiotest::WriteFile(path, audiotest::MakeWav(audiotest::WavSpec{}, audiotest::Ramp8(11025 / 2)));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PlayWavFile(path), 0);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Paced, not skipped: a sound that took no time would leave a speaker
  // who waits for it out of step.
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));
  EXPECT_FALSE(AudioBusy());
  platform::StartTone(800);
  PauseMs(50);
  platform::StopTone();
}

}  // namespace
