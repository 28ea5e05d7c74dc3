// SPDX-License-Identifier: GPL-3.0-or-later
// The espeak-ng engine (the SAPI 4 kinds) through the dispatcher, with the
// real library and its voices, and its sound captured from SDL's disk
// driver.
#include "engines/espeak_adapter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "audio/wav_player.h"
#include "console/window.h"
#include "engine_env.h"
#include "engines/dispatcher.h"
#include "engines/engine_text.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace {

using engine_test::Captured;
using engine_test::LoudSamples;

constexpr int kSapi4 = 4;

// Until the engine and the player are both done, at most `seconds`.
bool WaitQuiet(double seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (!EngineBusy(false) && !AudioBusy()) return true;
    WaitMessage();
  }
  return false;
}

// The number of espeak-ng's Brazilian Portuguese voice.
int PortugueseVoice() {
  const std::vector<std::string> voices = EngineVoices(EngineAdapterKind::kSapi4);
  for (size_t i = 0; i < voices.size(); ++i) {
    if (voices[i].find("(pt-br)") != std::string::npos) return static_cast<int>(i) + 1;
  }
  return 1;
}

std::string LongText(int sentences) {
  std::string text;
  for (int i = 0; i < sentences; ++i) text += "Esta frase longa serve para medir a fala. ";
  return text;
}

class EspeakEngine : public testing::Test {
 protected:
  void SetUp() override {
    engine_test::ClearTrace();
    SetStopOnKey(true);
  }
  void TearDown() override {
    while (KeyAvailable()) WaitKey();
    EngineSilence();
    EngineStop();
    StopPlayback();
    SetRateBoost(false);
    SetPeriodCut(false);
  }
  // The texts the adapter handed to espeak-ng, in order.
  static std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const std::string& line : engine_test::TraceLinesStarting("engine espeak-ng ")) {
      sent.push_back(line.substr(17));
    }
    return sent;
  }
};

TEST_F(EspeakEngine, VoiceNumbersCountEspeakNgsOwnList) {
  const std::vector<std::string> voices = EngineVoices(EngineAdapterKind::kSapi4);
  ASSERT_GE(voices.size(), 3u);

  // The third voice of the list, whose label ends with its language, e.g.
  // "Aragonese (an)" for the identifier "roa/an".
  ASSERT_TRUE(EngineStart(3, 0, 0, kSapi4, ""));
  const std::string third = EspeakSettingsInUse().voice;
  EngineStop();
  const std::string& label = voices[2];
  const std::string language =
      label.substr(label.rfind('(') + 1, label.size() - label.rfind('(') - 2);
  EXPECT_EQ(third.substr(third.rfind('/') + 1), language) << third << " / " << label;

  // Past the end of the list: no engine, the reason, and the kind is still
  // remembered.
  EXPECT_FALSE(EngineStart(static_cast<int>(voices.size()) + 1, 0, 0, 7, ""));
  EXPECT_EQ(EngineKind(), 7);
  EXPECT_EQ(EngineStartFailure(), "n\xE3o h\xE1 voz " + std::to_string(voices.size() + 1) +
                                      "; a lista tem " + std::to_string(voices.size()) + " vozes");
  EXPECT_FALSE(EngineBusy(false));
  EXPECT_TRUE(EngineStart(static_cast<int>(voices.size()), 0, 0, 7, ""));
  EXPECT_TRUE(EngineStartFailure().empty());
}

TEST_F(EspeakEngine, VoiceZeroANameOrALanguageTagChooseTheSameVoiceEverywhere) {
  struct Case {
    const char* voz;
    const char* identifier;  // null: the start fails
  };
  const Case cases[] = {
      {"0", "roa/pt-BR"},
      {"", "roa/pt-BR"},
      {"  00 ", "roa/pt-BR"},
      {"pt-br", "roa/pt-BR"},
      {"PT_BR", "roa/pt-BR"},
      {"Portuguese (Brazil)", "roa/pt-BR"},
      {"portuguese_(brazil)", "roa/pt-BR"},
      {"pt", "roa/pt"},
      {"roa/pt", "roa/pt"},
      // Accents and case do not count: written in CP1252 or in UTF-8.
      {"PORTUGU\xC9SE (BRAZIL)", "roa/pt-BR"},
      {"Portugu\xC3\xA9se (Br\xC3\xA1zil)", "roa/pt-BR"},
      {"fr", "roa/fr"},
      {"9691", nullptr},
      {"-1", nullptr},
      {"Let\xED"
       "cia",
       nullptr},
  };
  const size_t count = EngineVoices(EngineAdapterKind::kSapi4).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voz);
    if (!c.identifier) {
      EXPECT_FALSE(EngineStart(std::string(c.voz), 0, 0, kSapi4, ""));
      EXPECT_EQ(EngineStartFailure(), "n\xE3o h\xE1 voz " +
                                          std::string(platform::TrimBlanks(c.voz)) +
                                          "; a lista tem " + std::to_string(count) + " vozes");
      continue;
    }
    ASSERT_TRUE(EngineStart(std::string(c.voz), 0, 0, kSapi4, ""));
    EXPECT_EQ(EspeakSettingsInUse().voice, c.identifier);
    EngineStop();
  }
  // The number --vozes shows for VOZ=0 is that same voice.
  const int portuguese = EnginePortugueseVoice(EngineAdapterKind::kSapi4);
  ASSERT_GT(portuguese, 0);
  EXPECT_EQ(EngineVoices(EngineAdapterKind::kSapi4)[static_cast<size_t>(portuguese - 1)],
            "Portuguese (Brazil) (pt-br)");
}

TEST_F(EspeakEngine, RateAndPitchAreSetOnlyWhenGiven) {
  ASSERT_TRUE(EngineStart(1, 0, 0, kSapi4, ""));
  const EspeakInUse own = EspeakSettingsInUse();
  EngineStop();

  ASSERT_TRUE(EngineStart(1, 300, 250, kSapi4, ""));
  EXPECT_EQ(EspeakSettingsInUse().rate, 300);
  EXPECT_EQ(EspeakSettingsInUse().pitch, 100);
  EngineStop();

  // Zero leaves the voice's own values, whatever the last start set.
  ASSERT_TRUE(EngineStart(1, 0, 0, kSapi4, ""));
  EXPECT_EQ(EspeakSettingsInUse().rate, own.rate);
  EXPECT_EQ(EspeakSettingsInUse().pitch, own.pitch);
  EngineStop();

  ASSERT_TRUE(EngineStart(1, 0, 100, kSapi4, ""));
  EXPECT_EQ(EspeakSettingsInUse().pitch, 25);
  EXPECT_EQ(EspeakSettingsInUse().rate, own.rate);
}

TEST_F(EspeakEngine, EachSpeedLevelScalesTheWordsPerMinute) {
  ASSERT_TRUE(EngineStart(1, 0, 0, kSapi4, ""));
  const int own = EspeakSettingsInUse().rate;
  EngineStop();
  struct Case {
    int level, rate, words_per_minute;
  };
  const Case cases[] = {
      {1, 200, 140},
      {2, 200, 170},
      {3, 200, 200},
      {4, 200, 250},
      {5, 200, 320},
      // Held within what espeak-ng takes, 80 to 450 words a minute.
      {1, 100, 80},
      {5, 300, 450},
      {0, 200, 200},
      {7, 200, 200},
  };
  for (const Case& c : cases) {
    SetEngineSpeedLevel(c.level);
    ASSERT_TRUE(EngineStart(1, c.rate, 0, kSapi4, ""));
    EXPECT_EQ(EspeakSettingsInUse().rate, c.words_per_minute) << c.level << " " << c.rate;
    EngineStop();
  }
  // Rate 0 scales the voice's own rate.
  SetEngineSpeedLevel(5);
  ASSERT_TRUE(EngineStart(1, 0, 0, kSapi4, ""));
  EXPECT_EQ(EspeakSettingsInUse().rate, static_cast<int>(std::lround(own * 1.6)));
  EXPECT_EQ(EspeakSettingsInUse().volume, kEspeakVolume);
  SetEngineSpeedLevel(3);
}

TEST_F(EspeakEngine, PitchInHertzMapsOntoEspeakNgsScale) {
  struct Case {
    int hertz, pitch;
  };
  const Case cases[] = {{-20, 0},  {1, 0},    {50, 0},    {60, 5},
                        {150, 50}, {200, 75}, {250, 100}, {400, 100}};
  for (const Case& c : cases) EXPECT_EQ(EspeakPitchFor(c.hertz), c.pitch) << c.hertz;
}

TEST_F(EspeakEngine, TextsAreTrimmedAndALoneDigitGetsAFullStop) {
  ASSERT_TRUE(EngineStart(1, 0, 0, kSapi4, ""));
  engine_test::ClearTrace();
  EngineSpeak("7");
  EngineSpeak("  ");
  EngineSpeak("\t\r\n");
  EngineSpeak("  12 \n");
  EngineSpeak(" x ");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"7.", "12", "x"}));
  ASSERT_TRUE(WaitQuiet());
}

TEST_F(EspeakEngine, BlankTextMakesNoSound) {
  ASSERT_TRUE(EngineStart(1, 0, 0, kSapi4, ""));
  EngineSpeak("  ");
  EXPECT_FALSE(EngineBusy(true));
  EXPECT_FALSE(EngineBusy(false));
}

TEST_F(EspeakEngine, NothingIsSentWhileAKeyWaits) {
  ASSERT_TRUE(EngineStart(1, 0, 0, kSapi4, ""));
  engine_test::ClearTrace();
  const uint8_t key = 'a';
  ASSERT_TRUE(QueueKeyBytes(&key, 1));
  EngineSpeak("nada");
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(EngineBusy(false));
  // Without StopOnKey the key does not hold the text back.
  SetStopOnKey(false);
  EngineSpeak("agora");
  EXPECT_EQ(Sent(), std::vector<std::string>{"agora"});
}

TEST_F(EspeakEngine, TheSoundReachesTheDeviceThroughThePlayer) {
  ASSERT_TRUE(EngineStart(PortugueseVoice(), 0, 0, kSapi4, ""));
  EngineSpeak("Bom dia, este texto sai pelo dispositivo de som.");
  EXPECT_TRUE(EngineBusy(false));
  ASSERT_TRUE(WaitQuiet());
  const std::vector<int16_t> played = Captured();
  // About three seconds of speech at 22050 samples a second.
  EXPECT_GT(played.size(), 22050u);
  EXPECT_GT(LoudSamples(played), 5000u);
}

TEST_F(EspeakEngine, ItsSoundKeepsItsOwnRateAndDepthWhateverThePlayerSpeedSettings) {
  // The engine's sound is its own, as an engine speaking to the sound device
  // would make it; the player's speed options serve the built-in voice.
  struct Case {
    bool boost, cut;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.boost) + " " + std::to_string(c.cut));
    ASSERT_TRUE(EngineStart(PortugueseVoice(), 0, 0, kSapi4, ""));
    SetRateBoost(c.boost);
    SetPeriodCut(c.cut);
    EngineSpeak("Bom dia, este texto sai pelo dispositivo de som.");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!platform::SoundIsOpen() && std::chrono::steady_clock::now() < end) PauseMs(5);
    uint32_t rate = 0;
    int bits = 0, channels = 0;
    EXPECT_TRUE(platform::SoundDeviceFormat(rate, bits, channels));
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 1);
    ASSERT_TRUE(WaitQuiet());
    // And the settings are the player's again for the sounds that follow.
    EXPECT_EQ(RateBoost(), c.boost);
    EXPECT_EQ(PeriodCut(), c.cut);
    EngineStop();
  }
}

TEST_F(EspeakEngine, TextIsDoneBeforeItsLastSoundIs) {
  ASSERT_TRUE(EngineStart(PortugueseVoice(), 0, 0, kSapi4, ""));
  EngineSpeak("Uma frase curta, que o motor termina bem antes do som.");
  // espeak-ng synthesises far faster than real time: the text is consumed
  // while its sound still plays.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (EngineBusy(true) && std::chrono::steady_clock::now() < end) WaitMessage();
  EXPECT_FALSE(EngineBusy(true));
  EXPECT_TRUE(EngineBusy(false));
  ASSERT_TRUE(WaitQuiet());
  EXPECT_FALSE(EngineBusy(false));
}

TEST_F(EspeakEngine, AKeyCutsTheSoundAndTheRestOfTheText) {
  ASSERT_TRUE(EngineStart(PortugueseVoice(), 0, 0, kSapi4, ""));
  EngineSpeak(LongText(20));
  // Wait until sound is going out, then press a key.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (LoudSamples(Captured()) < 2000 && std::chrono::steady_clock::now() < end) PauseMs(10);
  ASSERT_GE(LoudSamples(Captured()), 2000u);
  const uint8_t key = 27;
  ASSERT_TRUE(QueueKeyBytes(&key, 1));
  ASSERT_TRUE(WaitQuiet(2));
  EXPECT_FALSE(EngineBusy(true));
  // Twenty sentences are over a minute of speech; what went out before the
  // key is a small part of it.
  const size_t heard = Captured().size();
  EXPECT_LT(heard, 22050u * 10);
  // The key is still there for whoever reads it.
  EXPECT_TRUE(KeyAvailable());
}

TEST_F(EspeakEngine, SilenceEndsEverythingAtOnce) {
  ASSERT_TRUE(EngineStart(PortugueseVoice(), 0, 0, kSapi4, ""));
  EngineSpeak(LongText(10));
  EngineSpeak(LongText(10));
  while (!EngineBusy(false)) WaitMessage();
  EngineSilence();
  EXPECT_FALSE(EngineBusy(true));
  EXPECT_FALSE(EngineBusy(false));
  // And the engine speaks again afterwards.
  EngineSpeak("de novo");
  EXPECT_TRUE(EngineBusy(false));
  ASSERT_TRUE(WaitQuiet());
}

TEST_F(EspeakEngine, ALongTextGoesInPiecesAndWhole) {
  ASSERT_TRUE(EngineStart(PortugueseVoice(), 0, 0, kSapi4, ""));
  engine_test::ClearTrace();
  std::string text;
  while (text.size() < kEngineTextCapacity + 5000) text += "palavra ";
  text += "fim";
  EngineSpeak(text);
  const std::vector<std::string> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_LE(sent[0].size(), kEngineTextCapacity);
  EXPECT_EQ(sent[0].back(), ' ');
  EXPECT_EQ(sent[0] + sent[1], text);
  EngineSilence();
}

TEST_F(EspeakEngine, StartsAgainAfterStop) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(EngineStart(PortugueseVoice(), 0, 0, kSapi4, "")) << round;
    EngineSpeak("outra vez");
    ASSERT_TRUE(WaitQuiet());
    EngineStop();
  }
  EXPECT_FALSE(EngineBusy(false));
}

TEST(EngineText, PiecesCutAfterABlankOrAtTheCapacity) {
  std::string solid(kEngineTextCapacity * 2 + 3, 'a');
  auto pieces = EngineTextPieces(solid);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), kEngineTextCapacity);
  EXPECT_EQ(pieces[2].size(), 3u);
  EXPECT_EQ(EngineTextPieces("curto").size(), 1u);
  EXPECT_TRUE(EngineTextPieces("").empty());
  EXPECT_EQ(EngineTextTrimmed("\x01 a b \x7f"), "a b");
  EXPECT_TRUE(IsLoneDigit("0"));
  EXPECT_FALSE(IsLoneDigit("07"));
  EXPECT_FALSE(IsLoneDigit("a"));
}

}  // namespace
