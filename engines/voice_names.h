// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing an engine's voice by what AUDIRA.INI's VOZ says: nothing or 0
// for the engine's Portuguese voice, a number counting the engine's list
// from 1, or a voice's name or language tag, compared without case and
// accents so that one file means the same voice on every machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One voice of an engine's list.
struct EngineVoice {
  std::string name;                    // CP1252, as the engine names it
  std::vector<std::string> languages;  // tags, the voice's main one first
  std::string identifier;              // the engine's own key, when it has one
};

struct VoiceRequest {
  enum Kind { kPortuguese, kNumber, kText };
  Kind kind = kPortuguese;
  int number = 0;    // kNumber
  std::string text;  // kText, folded
};
// VOZ as written (CP1252 or UTF-8). Blank or a whole number 0 is the
// Portuguese voice; any other whole number counts the list; anything else
// is a name or a language tag.
VoiceRequest ReadVoiceRequest(std::string_view voz);

// Lower case, no accents, "_" as a blank, blanks around trimmed: the form
// names and tags are compared in. Takes CP1252 or UTF-8.
std::string FoldVoiceName(std::string_view text);

// The index of the voice whose name, identifier (whole or its last part
// after "/") or main language equals `folded`; failing that, the first
// voice one of whose other languages does, then the first one of whose
// languages has `folded` as its primary tag ("pt" finds "pt-br"). -1 when
// none does.
int FindVoiceByText(const std::vector<EngineVoice>& voices, const std::string& folded);

// True when `folded` is one of the voice's languages or the primary tag of
// one ("pt_BR", "pt-br" and "pt" for a voice of pt-BR).
bool IsLanguageTagOf(const EngineVoice& voice, const std::string& folded);

// The engine's Portuguese voice: the first whose language is pt-br, else
// the first whose language is pt (or pt-pt), else -1. Voices that need a
// synthesiser the engine lacks (`skip_prefix` of the identifier) are passed
// over.
int FindPortugueseVoice(const std::vector<EngineVoice>& voices, std::string_view skip_prefix = {});

// "Portuguese (Brazil) (pt-br)": the name and the main language.
std::string VoiceLabel(const EngineVoice& voice);
