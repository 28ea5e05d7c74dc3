// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV player: WAVE files and in-memory images played through the sound
// device with four rotating buffers, stopped by a waiting key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/wav_data.h"

// Plays the file and waits until it has been played or cut. 0 played (or
// stopped by a key), -1 not a playable WAVE file, else the device's error
// code.
int PlayWavFile(const std::string& path);
// Starts the image's data and returns without waiting. The image must be
// well formed unless its size is given; nothing plays when it does not
// start with "RIFF" and "fmt ".
void PlayWavImage(const uint8_t* image, size_t size = kUnboundedImage);
// Queues the samples; returns when the last piece is queued or a key cut
// the sound. 0, or the device's error code.
int PlayPcm(const uint8_t* samples, uint32_t length, uint32_t rate, int bits, int channels);
// True while buffers are in flight; closes the device when none are, and
// cuts the sound when a key is waiting (the key stays queued).
bool AudioBusy();
// Cuts the sound at once and closes the device.
void StopPlayback();

// For producers that stream sound a piece at a time from the message pump
// (an outside engine's voice): how many pieces of this format PlayPcm would
// queue at once, without waiting for the device. 4 when the player is idle,
// 0 while it is full or plays another format.
int PcmQueueRoom(uint32_t rate, int bits, int channels);
// Counts the times sound in flight was cut (StopPlayback with buffers
// queued, as a key or SilenceSpeech does); a producer that sees it change
// knows its sound is gone.
uint32_t PlaybackCuts();
// Runs on the UI thread each time a buffer has come back from the device,
// so that a streaming producer can queue its next piece.
void SetBufferDoneHook(void (*hook)());
// Sound handed to a capture instead of the device, for tools that write
// what would be heard to a file: `samples` gets each piece exactly as the
// device would play it, `pause` the length of each silent pause. Null
// members, or a null capture, give the device back.
struct PlaybackCapture {
  void (*samples)(const uint8_t* data, uint32_t length, const WavFormat& format);
  void (*pause)(int milliseconds);
};
void SetPlaybackCapture(const PlaybackCapture& capture);
// A silent pause of the speech service: true when a capture took it, so
// that the caller does not wait it out.
bool CapturePause(int milliseconds);

// The player's settings. RateBoost plays at 1.5 times the rate; PeriodCut
// shortens mono sound by half its pitch periods (and makes it 8-bit).
bool StopOnKey();
void SetStopOnKey(bool on);
bool RateBoost();
void SetRateBoost(bool on);
bool PeriodCut();
void SetPeriodCut(bool on);

// Holds RateBoost and PeriodCut off while it lives and puts them back after:
// an outside voice's sound keeps its own rate and depth, as it would from an
// engine that plays it itself; the options are for the built-in voice.
class OwnRatePlayback {
 public:
  OwnRatePlayback() : rate_boost_(RateBoost()), period_cut_(PeriodCut()) {
    SetRateBoost(false);
    SetPeriodCut(false);
  }
  ~OwnRatePlayback() {
    SetRateBoost(rate_boost_);
    SetPeriodCut(period_cut_);
  }
  OwnRatePlayback(const OwnRatePlayback&) = delete;
  OwnRatePlayback& operator=(const OwnRatePlayback&) = delete;

 private:
  bool rate_boost_, period_cut_;
};
