// The door to the outside speech engines: five operations routed by the
// engine kind chosen at start-up to the adapter of that kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The adapters, by the kind numbers of TIPOSAPI: 3 the MBROLA voice, 5 and
// 54 the SAPI 5 kinds, anything else the SAPI 4 kind.
enum class EngineAdapterKind { kSapi4, kSapi51, kSapi54, kMbrola };
EngineAdapterKind AdapterForKind(int kind);

// True when the engine is ready; then waits until it has nothing queued.
// The kind is remembered whether the start succeeds or not.
bool EngineStart(int voice, int rate, int pitch, int kind, const std::string& file);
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
// the first); empty when the engine cannot be reached.
std::vector<std::string> EngineVoices(EngineAdapterKind kind);
