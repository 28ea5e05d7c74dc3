// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the sound device put in through the device operations: a device
// held by another program is reported as such, and a device that is not
// there gives way to silent playback instead of a failure.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/sound.h"

namespace {

int g_opens = 0;

uint32_t Busy(const void*, const char** error) {
  ++g_opens;
  *error = "Device or resource busy";
  return 0;
}

// Fails until the service has moved to the silent driver, as a machine
// without a sound card does.
uint32_t MissingUntilSilent(const void* spec, const char** error) {
  ++g_opens;
  if (!platform::SoundDeviceMissing()) {
    *error = "No such audio device";
    return 0;
  }
  return platform::SystemSoundDeviceOperations().open_device(spec, error);
}

void NoNotice(uintptr_t, uintptr_t) {}

TEST(SoundFaults, BusyThenMissingDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  g_opens = 0;
  platform::SetSoundDeviceOperations({Busy});
  EXPECT_EQ(platform::SoundOpen(11025, 8, 1, NoNotice), platform::kSoundAllocated);
  EXPECT_FALSE(platform::SoundIsOpen());
  EXPECT_EQ(g_opens, 1) << "a busy device is not taken for a missing one";

  g_opens = 0;
  platform::SetSoundDeviceOperations({MissingUntilSilent});
  EXPECT_EQ(platform::SoundOpen(11025, 8, 1, NoNotice), platform::kSoundOk);
  EXPECT_TRUE(platform::SoundIsOpen());
  EXPECT_TRUE(platform::SoundDeviceMissing());
  EXPECT_EQ(g_opens, 2);
  platform::SoundReset();
  platform::SoundClose();
  platform::SetSoundDeviceOperations(platform::SystemSoundDeviceOperations());
}

}  // namespace
