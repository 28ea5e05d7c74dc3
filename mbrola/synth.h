// SPDX-License-Identifier: GPL-3.0-or-later
// The diphone synthesiser: phonemes with durations and pitch points in,
// samples out, by pitch-synchronous overlap-add of the database's grains.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mbrola/database.h"
#include "mbrola/pho.h"

namespace mbr {

struct Synth;

Synth* SynthCreate(const Database* db);
void SynthDestroy(Synth* s);
// Forgets the utterance under way and every sample not yet read.
void SynthReset(Synth* s);
// Settings: the output rate the durations and pitch are counted in (the
// database's own by default), ratios for durations, pitch and volume, and
// whether a missing phoneme or diphone is silence instead of an error.
void SynthSetRate(Synth* s, int rate);
int SynthRate(const Synth* s);
void SynthSetTimeRatio(Synth* s, double ratio);
void SynthSetFreqRatio(Synth* s, double ratio);
void SynthSetVolume(Synth* s, double ratio);
double SynthVolume(const Synth* s);
void SynthSetNoError(Synth* s, bool no_error);
bool SynthNoError(const Synth* s);

// Adds a phoneme to the utterance. An unknown phoneme or a pair the
// database lacks fails with the reason, unless no-error is set; then it is
// silence.
bool SynthAddPhone(Synth* s, const std::string& name, double duration_ms,
                   const std::vector<PitchPoint>& points, std::string& error);
// Ends the utterance: everything written so far becomes available to read.
void SynthFlush(Synth* s);
// Up to `wanted` finished samples; 0 when none are ready yet.
int SynthRead(Synth* s, int16_t* out, int wanted);

// Where two diphones meet: the output sample and the phoneme both share.
struct Join {
  int64_t at;
  int phoneme;
};
// Collects the joins of everything written from now on into `joins` (none
// to stop), so that measurements can look at them.
void SynthTraceJoins(Synth* s, std::vector<Join>* joins);

}  // namespace mbr
