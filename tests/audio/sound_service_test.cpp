// SPDX-License-Identifier: GPL-3.0-or-later
// The sound service's own promises to the player: every buffer written gets
// exactly one done notice, in the order written, and a reset hands them all
// back before it returns.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "tests/audio/audio_test_util.h"

namespace {

// Runs the sound device through open, prepare, write, reset and close, with SDL's disk driver
// taking the samples. Note is the callback given to SoundOpen: it appends the buffer value it
// receives to a shared list, which the tests compare with the addresses of the buffers they wrote.
// The fixture empties that list before it opens the device, so each test counts from zero.
std::mutex notices_lock;
std::vector<uintptr_t> notices;

void Note(uintptr_t, uintptr_t buffer) {
  std::lock_guard guard(notices_lock);
  notices.push_back(buffer);
}

// Returns a copy taken under the lock, so a test can poll or compare it while further notices
// arrive.
std::vector<uintptr_t> Notices() {
  std::lock_guard guard(notices_lock);
  return notices;
}

class SoundServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audiotest::UseDiskAudio();
    audiotest::CaptureInto(dir / "played.raw");
    notices.clear();
    ASSERT_EQ(platform::SoundOpen(11025, 8, 1, Note), platform::kSoundOk);
  }
  void TearDown() override { platform::SoundClose(); }
  // The result points into `data` without copying it, so the vector must outlive the playing.
  platform::SoundBuffer Buffer(const audiotest::Bytes& data) {
    return platform::SoundBuffer{data.data(), static_cast<uint32_t>(data.size()), 0, 0};
  }
  // A failed ASSERT here leaves only this helper; the calling test carries on.
  void Write(platform::SoundBuffer& b) {
    ASSERT_EQ(platform::SoundPrepare(&b), platform::kSoundOk);
    ASSERT_EQ(platform::SoundWrite(&b), platform::kSoundOk);
  }
  audiotest::ScratchDir dir;
};

uintptr_t Address(platform::SoundBuffer& b) {
  return reinterpret_cast<uintptr_t>(&b);
}

TEST_F(SoundServiceTest, BuffersComeBackInOrderOnceEachWhenPlayed) {
  const audiotest::Bytes a = audiotest::Ramp8(300, 1), b = audiotest::Ramp8(500, 2);
  platform::SoundBuffer first = Buffer(a), second = Buffer(b);
  Write(first);
  Write(second);
  // Both sounds together last about 73 ms (800 samples at 11025 Hz), so the second is still queued
  // here.
  EXPECT_EQ(platform::SoundUnprepare(&second), platform::kSoundStillPlaying);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (Notices().size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Leaves time for a surplus notice, which would make the list longer than the two expected.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Notices(), (std::vector<uintptr_t>{Address(first), Address(second)}));
  EXPECT_EQ(platform::SoundUnprepare(&first), platform::kSoundOk);
  EXPECT_EQ(platform::SoundUnprepare(&second), platform::kSoundOk);
}

TEST_F(SoundServiceTest, ResetHandsEveryBufferBackBeforeItReturns) {
  // Two seconds each, so after the 30 ms wait the notices must come from the reset, not from
  // playing out.
  const audiotest::Bytes long_data = audiotest::Ramp8(11025 * 2);
  platform::SoundBuffer buffers[3] = {Buffer(long_data), Buffer(long_data), Buffer(long_data)};
  for (auto& b : buffers) Write(b);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  platform::SoundReset();
  EXPECT_EQ(Notices(), (std::vector<uintptr_t>{Address(buffers[0]), Address(buffers[1]),
                                               Address(buffers[2])}));
  for (auto& b : buffers) EXPECT_EQ(platform::SoundUnprepare(&b), platform::kSoundOk);
  // A buffer may be written again after its notice.
  Write(buffers[0]);
  platform::SoundReset();
  // Three notices from the first reset and one from the second.
  EXPECT_EQ(Notices().size(), 4u);
}

TEST_F(SoundServiceTest, RefusesWhatTheDeviceCannotTake) {
  platform::SoundBuffer unprepared{reinterpret_cast<const uint8_t*>("abcd"), 4, 0, 0};
  EXPECT_EQ(platform::SoundWrite(&unprepared), platform::kSoundUnprepared);
  platform::SoundBuffer empty{nullptr, 0, 0, 0};
  EXPECT_EQ(platform::SoundPrepare(&empty), platform::kSoundInvalidParameter);
  // Closed first, so SoundIsOpen below shows that no refused open left a device behind.
  platform::SoundClose();
  EXPECT_EQ(platform::SoundOpen(0, 8, 1, Note), platform::kSoundBadFormat);
  EXPECT_EQ(platform::SoundOpen(11025, 24, 1, Note), platform::kSoundBadFormat);
  EXPECT_EQ(platform::SoundOpen(11025, 8, 0, Note), platform::kSoundBadFormat);
  EXPECT_FALSE(platform::SoundIsOpen());
  platform::SoundBuffer late{reinterpret_cast<const uint8_t*>("abcd"), 4, 0, 0};
  EXPECT_EQ(platform::SoundPrepare(&late), platform::kSoundInvalidHandle);
}

}  // namespace
