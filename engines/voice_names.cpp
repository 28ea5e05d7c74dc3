// SPDX-License-Identifier: GPL-3.0-or-later
// Voice choice by number, name or language tag.
#include "engines/voice_names.h"

#include <algorithm>

#include "platform/text.h"

namespace {

// The base letter of a small CP1252 letter 224..255; the letter itself when
// it has no accent to drop.
char Unaccented(unsigned char c) {
  static constexpr char kBase[32 + 1] = "aaaaaaaceeeeiiiidnooooo/ouuuuyby";
  return c >= 224 ? kBase[c - 224] : static_cast<char>(c);
}

bool IsWholeNumber(std::string_view text, int& value) {
  const platform::ParsedInteger n =
      platform::ParseInteger(text, {.leading_blanks = true, .hexadecimal = true, .saturate = true});
  value = n.value;
  return n.whole && !text.empty();
}

// A folded name in the form of a language tag: a tag may be written as a
// locale is ("pt_BR"), which folds to "pt br".
std::string AsTag(std::string tag) {
  std::ranges::replace(tag, ' ', '-');
  return tag;
}

std::string PrimaryTag(const std::string& tag) {
  return tag.substr(0, tag.find('-'));
}

}  // namespace

std::string FoldVoiceName(std::string_view text) {
  const std::string cp1252 =
      platform::IsUtf8Text(text) ? platform::Utf8ToCp1252(text) : std::string(text);
  std::string folded;
  for (char ch : cp1252) {
    const unsigned char c = platform::Cp1252Lower(static_cast<unsigned char>(ch));
    const char base = c == '_' || c == '\t' ? ' ' : Unaccented(c);
    if (base == ' ' && (folded.empty() || folded.back() == ' ')) continue;
    folded += base;
  }
  if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

VoiceRequest ReadVoiceRequest(std::string_view voz) {
  VoiceRequest request;
  const std::string text = FoldVoiceName(voz);
  if (text.empty()) return request;
  int number = 0;
  if (IsWholeNumber(text, number)) {
    if (number != 0) {
      request.kind = VoiceRequest::kNumber;
      request.number = number;
    }
    return request;
  }
  request.kind = VoiceRequest::kText;
  request.text = text;
  return request;
}

int FindVoiceByText(const std::vector<EngineVoice>& voices, const std::string& folded) {
  if (folded.empty()) return -1;
  const std::string as_tag = AsTag(folded);
  const auto index_of = [&](auto&& matches) {
    for (size_t i = 0; i < voices.size(); ++i)
      if (matches(voices[i])) return static_cast<int>(i);
    return -1;
  };
  // A voice's own name or main language before another voice's second
  // language: "fr" is French, not the Belgian French that also speaks it.
  int found = index_of([&](const EngineVoice& v) {
    const std::string id = FoldVoiceName(v.identifier);
    const std::string last = id.substr(id.rfind('/') + 1);
    return FoldVoiceName(v.name) == folded || (!id.empty() && (id == folded || last == folded)) ||
           (!v.languages.empty() && FoldVoiceName(v.languages[0]) == as_tag);
  });
  if (found < 0) {
    found = index_of([&](const EngineVoice& v) {
      for (const std::string& language : v.languages)
        if (FoldVoiceName(language) == as_tag) return true;
      return false;
    });
  }
  if (found >= 0 || folded.find_first_of(" /-") != std::string::npos) return found;
  return index_of([&](const EngineVoice& v) {
    for (const std::string& language : v.languages)
      if (PrimaryTag(FoldVoiceName(language)) == folded) return true;
    return false;
  });
}

bool IsLanguageTagOf(const EngineVoice& voice, const std::string& folded) {
  const std::string as_tag = AsTag(folded);
  for (const std::string& language : voice.languages) {
    const std::string tag = FoldVoiceName(language);
    if (tag == as_tag || PrimaryTag(tag) == as_tag) return true;
  }
  return false;
}

int FindPortugueseVoice(const std::vector<EngineVoice>& voices, std::string_view skip_prefix) {
  for (const char* wanted : {"pt-br", "pt", "pt-pt"}) {
    for (size_t i = 0; i < voices.size(); ++i) {
      const EngineVoice& v = voices[i];
      if (!skip_prefix.empty() && v.identifier.starts_with(skip_prefix)) continue;
      if (!v.languages.empty() && FoldVoiceName(v.languages[0]) == wanted)
        return static_cast<int>(i);
    }
  }
  return -1;
}

std::string VoiceLabel(const EngineVoice& voice) {
  if (voice.languages.empty()) return voice.name;
  return voice.name + " (" + voice.languages[0] + ")";
}
