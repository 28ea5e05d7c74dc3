// SPDX-License-Identifier: GPL-3.0-or-later
// Reading VOZ and finding a voice by name or language in a list, with
// small lists of the shapes the engines give.
#include "engines/voice_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/adapter.h"

namespace {

TEST(VoiceNames, VozIsPortugueseANumberOrAText) {
  struct Case {
    const char* voz;
    VoiceRequest::Kind kind;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"", VoiceRequest::kPortuguese, 0, ""},
      {"   ", VoiceRequest::kPortuguese, 0, ""},
      {"0", VoiceRequest::kPortuguese, 0, ""},
      {" 000", VoiceRequest::kPortuguese, 0, ""},
      {"96", VoiceRequest::kNumber, 96, ""},
      {"-2", VoiceRequest::kNumber, -2, ""},
      {"99999999999", VoiceRequest::kNumber, 2147483647, ""},
      {"pt-BR", VoiceRequest::kText, 0, "pt-br"},
      {"  Portuguese_(Brazil) ", VoiceRequest::kText, 0, "portuguese (brazil)"},
      {"Let\xED"
       "cia",
       VoiceRequest::kText, 0, "leticia"},
      {"LET\xC3\x8D"
       "CIA",
       VoiceRequest::kText, 0, "leticia"},
      {"S\xE3o  Jo\xE3o", VoiceRequest::kText, 0, "sao joao"},
      {"12a", VoiceRequest::kText, 0, "12a"},
  };
  for (const Case& c : cases) {
    const VoiceRequest r = ReadVoiceRequest(c.voz);
    EXPECT_EQ(r.kind, c.kind) << c.voz;
    EXPECT_EQ(r.number, c.number) << c.voz;
    EXPECT_EQ(r.text, c.text) << c.voz;
  }
}

TEST(VoiceNames, ANameOrAMainLanguageWinsOverASecondLanguage) {
  const std::vector<EngineVoice> voices = {
      {"French (Belgium)", {"fr-be", "fr"}, "roa/fr-BE"},
      {"French (France)", {"fr-fr", "fr"}, "roa/fr"},
      {"Portuguese (Portugal)", {"pt", "pt-pt"}, "roa/pt"},
      {"Portuguese (Brazil)", {"pt-br", "pt"}, "roa/pt-BR"},
      {"Lu\xED"
       "sa",
       {"pt-BR"},
       ""},
  };
  struct Case {
    const char* voz;
    int index;
  };
  const Case cases[] = {
      {"fr", 1},     // the identifier's last part
      {"fr-be", 0},  // a main language
      {"pt", 2},     // a main language before pt-br's second one
      {"PT_BR", 3},  // a tag written as a locale
      {"pt-pt", 2},  // a second language
      {"roa/pt-br", 3},
      {"portuguese (brazil)", 3},
      {"luisa", 4},
      {"LU\xCD"
       "SA",
       4},
      {"br", -1},
      {"portuguese", -1},
      {"", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindVoiceByText(voices, ReadVoiceRequest(c.voz).text), c.index) << c.voz;
  // A primary tag alone finds a voice of that language when no voice has
  // it as its own.
  const std::vector<EngineVoice> regional = {{"English", {"en-gb"}, ""}, {"Brasil", {"pt-BR"}, ""}};
  EXPECT_EQ(FindVoiceByText(regional, "pt"), 1);
  EXPECT_EQ(FindVoiceByText(regional, "pt-pt"), -1);
  EXPECT_TRUE(IsLanguageTagOf(regional[1], "pt br"));
  EXPECT_TRUE(IsLanguageTagOf(regional[1], "pt"));
  EXPECT_FALSE(IsLanguageTagOf(regional[1], "brasil"));
}

TEST(VoiceNames, ThePortugueseVoiceIsBrazilianThenEuropeanThenNone) {
  const EngineVoice af = {"Afrikaans", {"af"}, "gmw/af"};
  const EngineVoice mbrola = {"brazil-mbrola-1", {"pt-br"}, "mb/mb-br1"};
  const EngineVoice brazil = {"Portuguese (Brazil)", {"pt-br", "pt"}, "roa/pt-BR"};
  const EngineVoice portugal = {"Portuguese (Portugal)", {"pt", "pt-pt"}, "roa/pt"};
  const EngineVoice second = {"Galician", {"gl", "pt"}, "roa/gl"};
  struct Case {
    std::vector<EngineVoice> voices;
    int index;
  };
  const Case cases[] = {
      {{af, portugal, brazil}, 2},
      {{af, mbrola, brazil}, 2},  // a voice of the other synthesiser is passed over
      {{af, portugal}, 1},
      {{af, second}, -1},  // Portuguese only as a second language is not it
      {{af, mbrola}, -1},
      {{}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindPortugueseVoice(c.voices, "mb/"), c.index);
}

TEST(VoiceNames, TheReasonNamesTheVozAndTheListsLength) {
  EXPECT_EQ(NoSuchVoice(" 9691 ", 131), "n\xE3o h\xE1 voz 9691; a lista tem 131 vozes");
  EXPECT_EQ(NoSuchVoice("x", 1), "n\xE3o h\xE1 voz x; a lista tem 1 voz");
  EXPECT_EQ(VoiceLabel({"Portuguese (Brazil)", {"pt-br", "pt"}, ""}),
            "Portuguese (Brazil) (pt-br)");
  EXPECT_EQ(VoiceLabel({"Sem l\xEDngua", {}, ""}), "Sem l\xEDngua");
}

}  // namespace
