// SPDX-License-Identifier: GPL-3.0-or-later
// Diphone assembly: phonetic strings spoken from the diphone database into
// 8-bit 11025 Hz WAVE images, handed back to the caller a buffer at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The per-speed settings the speech service hands over (SINTETIZADOR keys).
struct SynthSpeedSettings {
  std::string DatabaseName;  // at most 8 characters are used
  int DiphoneCut = 0;
  int DiphoneFloor = 0;
  int WordGap = 0;
};
void SetSynthSpeedSettings(const SynthSpeedSettings& settings);

// 0 ready; 1 a directory or a database file is missing; 2 the rules or the
// exceptions file is missing. Reads dirLetras and DIRDIFONES of TRADUTOR
// from AUDIRA.INI in the system directory.
// The database is read whole into memory and kept for the run, so that a
// later start with it, after a speed change, reads nothing.
int SynthStart();
// After a failed start: the folder or file that could not be read, or empty
// when no database is named at all.
const std::string& SynthMissing();
void SynthStop();
// Reads the named databases of the diphone directory of the last start into
// memory now (the other speed levels' ones); one that cannot be read is
// left for the start that needs it to report.
void SynthPreload(const std::vector<std::string>& names);
// Where the sound of one SpeakPhonetic goes: each full buffer, then the
// last one, as an 8-bit mono 11025 Hz WAVE image, in the order spoken. The
// buffer is filled again once the sink returns, so a sink that plays the
// image returns when it has been played or cut. The sink serves this call
// only; a null one drops the sound.
using SynthSink = void (*)(const uint8_t* image);
void SpeakPhonetic(std::string_view phonetic, SynthSink sink);

// The letters directory as the synthesiser read it, ending with "/": letter
// sounds, number words and tones live there.
const std::string& SynthLettersDirectory();

// What became of each unit asked for, for the coverage figures: depth 0 is a
// unit a sound group asked for, deeper ones are its replacements.
enum class UnitOutcome { kFound, kReplaced, kLeftOut, kNoise };
using UnitObserver = void (*)(std::string_view name, int depth, UnitOutcome outcome);
void SetUnitObserver(UnitObserver observer);
// Samples the current SpeakPhonetic has produced so far; an observer reads
// it to know where each unit ends.
int SynthSamplesWritten();
// Called at the end of every word's sound, before any gap after it, with
// SynthSamplesWritten() then: for the figures of gaps and word ends.
using WordObserver = void (*)(int samples);
void SetWordObserver(WordObserver observer);
