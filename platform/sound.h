// SPDX-License-Identifier: GPL-3.0-or-later
// Sound output service: the player's device, opened for one format at a time
// and fed from queued buffers, and a second output for tones and beeps.
// Stands on SDL2 audio; with no usable device it falls back to SDL's dummy
// driver, which keeps the pace of real playback without making a sound.
#pragma once

#include <cstdint>

namespace platform {

// Result codes, numbered as the player reports them to its callers.
enum SoundResult : int {
  kSoundOk = 0,
  kSoundError = 1,
  kSoundAllocated = 4,  // the device is held by another program
  kSoundInvalidHandle = 5,
  kSoundNoMemory = 7,
  kSoundInvalidParameter = 11,
  kSoundBadFormat = 32,
  kSoundStillPlaying = 33,
  kSoundUnprepared = 34,
};

// One buffer handed to the device. The caller owns it and its data and
// leaves both alone from SoundWrite until the buffer's done notice.
struct SoundBuffer {
  const uint8_t* data;
  uint32_t length;
  uintptr_t user;
  uint32_t flags;  // the service's own; zero it before SoundPrepare
};

// Runs once for every buffer written: on the device's own thread after its
// last sample has gone out, or inside SoundReset (or SoundClose) when they
// take it back. `buffer` is the SoundBuffer's address.
using SoundDoneNotice = void (*)(uintptr_t device, uintptr_t buffer);

// Opens the player's device for 8- or 16-bit PCM; kSoundOk, or a code above.
int SoundOpen(uint32_t rate, int bits, int channels, SoundDoneNotice notice);
bool SoundIsOpen();
// The format the open device plays; false when it is closed.
bool SoundDeviceFormat(uint32_t& rate, int& bits, int& channels);
int SoundPrepare(SoundBuffer* buffer);
// Appends the buffer to what the device plays, in order, without gaps.
int SoundWrite(SoundBuffer* buffer);
// kSoundStillPlaying while the buffer is queued.
int SoundUnprepare(SoundBuffer* buffer);
// Stops at once; every queued buffer gets its done notice before the return.
void SoundReset();
// Closes the device; call SoundReset first when buffers are queued.
void SoundClose();

// The tone output, independent of the player's device: plays one sound from
// its own copy of the samples, once or in a loop, replacing what it played.
// On SDL's disk driver it writes $SDL_DISKAUDIOFILE with ".tone" added.
// False when no output could be opened for the format.
bool ToneOutputPlay(const uint8_t* samples, uint32_t length, uint32_t rate, int bits, int channels,
                    bool loop);
// Silences and closes the tone output.
void ToneOutputStop();

// True once the service has had to fall back to the silent driver because
// there is no sound device: nothing the program says is heard.
bool SoundDeviceMissing();
// Opens and closes an output to learn whether there is a sound device at
// all (a busy one counts); false when only the silent driver is left.
bool ProbeSoundDevice();

// The opening of an output device as a table tests can swap, to make the
// device busy or missing. `open_device` takes the service's own format
// record and gives a device number, or 0 with `error` saying why in the
// sound system's words.
struct SoundDeviceOperations {
  uint32_t (*open_device)(const void* spec, const char** error);
};
const SoundDeviceOperations& SystemSoundDeviceOperations();
void SetSoundDeviceOperations(const SoundDeviceOperations& ops);

// The system's default beep on the tone output: a short chime that returns
// at once.
void SystemBeep();

// A looping tone on the tone output: one second of square wave at
// `frequency` hertz (1..65535) of 8-bit samples at 11025/s, half 96 and half
// 160 in every period, as many whole periods as fit in the second less a
// WAVE header's share so that the loop joins without a break. A tone already
// sounding is stopped first.
void StartTone(int frequency);
void StopTone();

}  // namespace platform
