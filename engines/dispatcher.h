// SPDX-License-Identifier: GPL-3.0-or-later
// The door to the outside speech engines: five operations routed by the
// engine kind chosen at start-up to the adapter of that kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engines/voice_names.h"

// The adapters, by the kind numbers of TIPOSAPI: 3 the MBROLA voice, 5 and
// 54 the SAPI 5 kinds, anything else the SAPI 4 kind.
enum class EngineAdapterKind { kSapi4, kSapi51, kSapi54, kMbrola };
EngineAdapterKind AdapterForKind(int kind);

// True when the engine is ready; then waits until it has nothing queued.
// The kind is remembered whether the start succeeds or not. `voice` is VOZ
// as written: blank or 0 the engine's Portuguese voice, another number
// counts the engine's list from 1, anything else a voice's name or language
// tag (compared without case and accents).
bool EngineStart(const std::string& voice, int rate, int pitch, int kind, const std::string& file);
bool EngineStart(int voice, int rate, int pitch, int kind, const std::string& file);
// Why the last start failed, in the user's words (CP1252); empty after a
// start that succeeded.
const std::string& EngineStartFailure();
// The program's speed level 1..5 that the next start speaks at, on top of
// the engine's own rate: 3 leaves it, 1 is the slowest, 5 the fastest
// (kSpeedLevelFactors). Outside 1..5 counts as 3.
void SetEngineSpeedLevel(int level);
void EngineStop();
void EngineSpeak(std::string_view text);
// `text_only`: only text still queued counts (the SAPI 4 kind alone tells
// the two apart).
bool EngineBusy(bool text_only);
void EngineSilence();
// The kind of the current or last started engine; 4 until the first start.
int EngineKind();
// True once the started engine has failed for good (its daemon went away,
// the library reported an error); it then says and does nothing more.
bool EngineLost();

// The outside engine behind an adapter kind ("espeak-ng"), or null when
// this program has none for it.
const char* EngineName(EngineAdapterKind kind);
// That engine's voices in the order the voice number counts them (VOZ=1 is
// the first), as "name (language)"; empty when the engine cannot be reached.
std::vector<std::string> EngineVoices(EngineAdapterKind kind);
std::vector<EngineVoice> EngineVoiceList(EngineAdapterKind kind);
// The voice VOZ=0 gives in that engine, as a number of EngineVoiceList (1
// the first); 0 when the engine keeps its own default voice.
int EnginePortugueseVoice(EngineAdapterKind kind);
