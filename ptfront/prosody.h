// SPDX-License-Identifier: GPL-3.0-or-later
// Prosody for the MBROLA voice: tokens and their keys, an intonation code
// per token chosen by its neighbours, then a duration and up to one pitch
// point per phoneme, with a filler where the database lacks a diphone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ptfront {

// Where the prosody loader's complaints go (a message box, in the voice);
// without a handler they are only kept as the last complaint.
using ProsodyMessageHandler = void (*)(const std::string& cp1252);
void SetProsodyMessageHandler(ProsodyMessageHandler handler);
const std::string& LastProsodyMessage();

bool LoadProsody(const std::string& path);
bool LoadDiphoneList(const std::string& path);
void ReleaseDiphoneList();
bool HasDiphone(std::string_view first, std::string_view second);
int DiphoneCount();

// The loaded tables, for tests and tools.
int BasePitch();
int PitchPercent(int digit);
int IntonationRuleCount();

std::string WordKey(std::string_view word);
int PhonemeDuration(std::string_view name);

// "[key]text" entries, "[--]" at sentence boundaries. The "?" of a question
// that opens with a question word (key "QU", after any articles "AR",
// prepositions "PR" and conjunctions "CJ": onde, o que, por que, e quando)
// is keyed "Q?": such a question falls, where one to be answered yes or no
// rises.
std::vector<std::string> Tokenise(std::string_view text);
// "code|text" entries.
std::vector<std::string> AssignProsody(const std::vector<std::string>& tokens);
// MBROLA phoneme lines from the phoneme list.
std::vector<std::string> TimePhonemes(const std::vector<std::string>& lines, double duration_factor,
                                      double pitch_factor);
// The phoneme that the last TimePhonemes ended on; kept between calls.
void ResetTiming();

}  // namespace ptfront
