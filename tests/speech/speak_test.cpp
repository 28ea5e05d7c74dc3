// SPDX-License-Identifier: GPL-3.0-or-later
// How texts are cut into pieces and heard, recorded messages and keys that
// cut speech.
#include "speech/speak.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/wav_player.h"
#include "console/window.h"
#include "platform/console_backend.h"
#include "speech/settings.h"
#include "speech_env.h"

namespace {

using speech_test::Heard;
using speech_test::Joined;

class Speaking : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    speech_test::FillLettersDirectory();
    speech_test::WriteSuiteIni();
    // Three different pauses, so that each is seen to come from its own key.
    speech_test::SetKey("SINTETIZADOR", "PAUSAPONTO3", "300");
    speech_test::SetKey("SINTETIZADOR", "PAUSAVIRG3", "100");
    speech_test::SetKey("SINTETIZADOR", "PAUSADOISPONTOS3", "200");
    SpeechStart(3, speech_test::MessagesDir());
  }
  void SetUp() override {
    while (KeyAvailable()) WaitKey();
    speech_test::ClearTrace();
  }
  void TearDown() override {
    SetPlaybackCapture({});
    while (KeyAvailable()) WaitKey();
  }
};

TEST_F(Speaking, CutsTextIntoNumbersWordsAndCharacters) {
  struct Case {
    const char* text;
    const char* heard;
  };
  const Case cases[] = {
      {"007", "_zero | _zero | _sete"},
      {"1234567", "char 49 | char 50 | char 51 | char 52 | char 53 | char 54 | char 55"},
      {"123456",
       "_cento | _e | _vinte | _e | _tres | _mil | _quatroc | _e | _cinquen | _e | _seis"},
      {"10 000", "_dez | _zero | _zero | _zero"},
      {"12-34", "char 49 | char 50 | char 45 | char 51 | char 52"},
      {"-5", "_MENOS | _cinco"},
      {"a - b", "synth a | char 45 | pause 100 | synth b"},
      {"guarda-chuva", "synth guarda | synth chuva"},
      {"-x", "char 45 | synth x"},
      {"casa, bola.", "synth casa | char 44 | pause 100 | synth bola | char 46 | pause 300"},
      {"3.5", "_tres | char 46 | _cinco"},
      {"(a)", "char 40 | pause 200 | synth a | char 41 | pause 200"},
      {"x: y; z", "synth x | char 58 | pause 200 | synth y | char 59 | pause 200 | synth z"},
      {"www.x", "char 119 | char 119 | char 119 | char 46 | synth x"},
      {"WwW.br", "char 87 | char 119 | char 87 | char 46 | synth br"},
      {"www x", "synth www x"},
      {"site://a", "synth site | char 58 | char 47 | char 47 | synth a"},
      {"*****", "char 42 | char 42 | char 42 | char 42 | click"},
      {"-----", "char 45 | char 45 | char 45 | char 45 | click | char 45 | pause 100"},
      // Words between repeated characters do not reset the count.
      {"*a*a*a*a*",
       "char 42 | synth a | char 42 | synth a | char 42 | synth a | char 42 | synth a | click"},
      {"a\tb#", "synth a | synth b | char 35"},
      {"ol\xE1", "synth ol\xC3\xA1"},
  };
  for (const Case& c : cases) {
    speech_test::ClearTrace();
    SpeakText(c.text);
    EXPECT_EQ(Joined(Heard()), c.heard) << c.text;
  }
}

TEST_F(Speaking, LongRunsOfWordsAreSpokenInPieces) {
  // The sound is taken, not played: only the cut matters.
  SetPlaybackCapture({[](const uint8_t*, uint32_t, const WavFormat&) {}, nullptr});
  std::string text;
  for (int i = 0; i < 300; ++i) text += "abc ";
  SpeakText(text);
  const std::vector<std::string> heard = Heard();
  ASSERT_EQ(heard.size(), 2u) << Joined(heard);
  // Every word is heard once: the cut falls between words.
  size_t words = 0;
  for (const std::string& piece : heard) {
    for (size_t at = 0; (at = piece.find("abc", at)) != std::string::npos; at += 3) ++words;
  }
  EXPECT_EQ(words, 300u);
}

TEST_F(Speaking, AWaitingKeyStopsTheTextAndStaysQueued) {
  ConsoleCharacter('k', 0);
  SpeakText("casa, bola, dado.");
  EXPECT_EQ(Joined(Heard()), "");
  ASSERT_TRUE(KeyAvailable());
  EXPECT_EQ(WaitKey(), 'k');
}

TEST_F(Speaking, AKeyPressedWhileAWordPlaysStopsTheTextAtTheNextPiece) {
  // The user presses a key while the first word is being heard.
  SetPlaybackCapture({[](const uint8_t*, uint32_t, const WavFormat&) {
                        if (!KeyAvailable()) ConsoleCharacter('k', 0);
                      },
                      nullptr});
  SpeakText("casa, bola, dado.");
  EXPECT_EQ(Joined(Heard()), "synth casa");
  ASSERT_EQ(KeyQueueCount(), 1);
  EXPECT_EQ(WaitKey(), 'k');
}

TEST_F(Speaking, KeysCutSpeechButNotTheBeep) {
  ConsoleCharacter('a', 0);
  EXPECT_FALSE(SpeechBusy());
  SpellText("xyz");
  SpeakChar('x');
  PlayRecordedMessage("_zero");
  EXPECT_EQ(Joined(Heard()), "");
  EXPECT_EQ(KeyQueueCount(), 1);

  // The beep is heard whole and the keys typed ahead stay queued; the alarm
  // of a failure throws away what was typed before it.
  ConsoleCharacter('b', 0);
  SoundBeep();
  SoundBeep();
  EXPECT_EQ(KeyQueueCount(), 2);
  EXPECT_EQ(Joined(Heard()), "beep | beep");
  SoundAlarm();
  EXPECT_EQ(KeyQueueCount(), 0);
}

TEST_F(Speaking, SilencingWakesAWaitForTheNextMessage) {
  // Were nothing posted, the wait would never end: the alarm ends the test.
  alarm(10);
  SilenceSpeech();
  WaitMessage();
  alarm(0);
  EXPECT_FALSE(SpeechBusy());
}

TEST_F(Speaking, ReadKeyAndSpeakSaysTheKeyRead) {
  ConsoleCharacter('x', 0);
  EXPECT_EQ(ReadKeyAndSpeak(), 'x');
  EXPECT_EQ(Joined(Heard()), "char 120");
  // An extended key gives 0 first; its sound is refused while the second
  // byte still waits, so only the code is heard.
  ConsoleKeyDown(platform::kVkF1 + 3, 0);
  EXPECT_EQ(ReadKeyAndSpeak(), 0);
  EXPECT_EQ(ReadKeyAndSpeak(), 62);
  EXPECT_EQ(Joined(Heard()), "char 120 | char 62");
}

TEST_F(Speaking, RecordedMessagesComeFromTheirDirectories) {
  EXPECT_FALSE(RecordedMessageExists("IMTESTE"));

  speech_test::WriteWav(speech_test::MessagesDir() + "/IMTESTE.wav", 300);
  EXPECT_TRUE(RecordedMessageExists("IMTESTE"));
  PlayRecordedMessage("IMTESTE");
  EXPECT_EQ(Joined(Heard()), "IMTESTE");

  // Keys beginning with "_" are the suite's shared words, never the
  // program's own recordings.
  speech_test::WriteWav(speech_test::MessagesDir() + "/_SOMENTE.wav", 300);
  EXPECT_FALSE(RecordedMessageExists("_SOMENTE"));
  speech_test::WriteWav(speech_test::LettersDir() + "/_SOMENTE.wav", 300);
  EXPECT_TRUE(RecordedMessageExists("_SOMENTE"));

  // A recording named in other case is still found.
  speech_test::WriteWav(speech_test::MessagesDir() + "/imoutro.WAV", 300);
  EXPECT_EQ(RecordedMessagePath("IMOUTRO"), speech_test::MessagesDir() + "/imoutro.WAV");
}

TEST_F(Speaking, WritesTheTextBeforeSpeakingIt) {
  WriteAndSpeakNumber(-42);
  EXPECT_EQ(Joined(Heard()), "_MENOS | _quarent | _e | _dois");
  const std::vector<std::string> lines = speech_test::TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "speak -42");
}

}  // namespace
