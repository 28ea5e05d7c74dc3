// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice: our Portuguese front end driving an MBROLA synthesiser
// loaded at run time (libmbrola.so, 23 entry points). Phoneme lines go in
// one at a time; the 16-bit 16000 Hz samples go to the WAV player in blocks
// of about half a second, or to a WAVE file.
#pragma once

#include <string>

// Empty: the sound device. Set before VoiceOpen.
void SetVoiceOutputFile(const std::string& path);
// Loads the library, starts the database, loads the five data files and,
// with an output file, creates it. Empty arguments take the defaults.
bool VoiceOpen(const std::string& database, const std::string& rules, const std::string& exceptions,
               const std::string& abbreviations, const std::string& prosody,
               const std::string& diphones);
void SetVoiceFactors(double duration_factor, double pitch_factor);
// The ratio MBROLA scales its samples by (setVolumeRatio_MBR), 1 at first;
// kept for the opens that follow.
void SetVoiceVolume(double ratio);
// True when every line was accepted and every sample written.
bool VoiceSpeak(const std::string& text);
bool VoiceBusy();
void VoiceSilence();
void VoiceClose();
// Why the last VoiceOpen failed (empty for a missing library or database).
const std::string& LastVoiceError();
// Why the last VoiceOpen failed, whatever failed, for the user (CP1252):
// "não há banco de difones br5"; empty after one that succeeded.
const std::string& VoiceOpenFailure();

// The place of a database by its name, in place of the registry: the first
// NAME/NAME under $AUDIRA_SYSDIR/mbrola, ~/.local/share/mbrola,
// /usr/local/share/mbrola, /usr/share/mbrola and the data folder's mbrola.
// False (and `path` unchanged) when there is none.
bool FindMbrolaDatabase(const std::string& name, std::string& path);

// The name the library is loaded by.
constexpr const char* kMbrolaLibrary = "libmbrola.so";
