// The WAV player: WAVE files and in-memory images played through the sound
// device with four rotating buffers, stopped by a waiting key.
#pragma once

#include <cstdint>
#include <string>

// 0 played (or stopped by a key), -1 not a playable WAVE file, else the
// device's error code.
int PlayWavFile(const std::string& path);
void PlayWavImage(const uint8_t* image);
int PlayPcm(const uint8_t* samples, uint32_t length, uint32_t rate, int bits, int channels);
bool AudioBusy();
void StopPlayback();

// Per-speed player settings handed over by the speech settings.
void SetRateBoost(bool on);
void SetPeriodCut(bool on);
void SetStopOnKey(bool on);
