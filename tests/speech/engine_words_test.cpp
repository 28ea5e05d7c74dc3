// SPDX-License-Identifier: GPL-3.0-or-later
// The speech service with an outside voice chosen (espeak-ng, in-process):
// what the built-in voice takes from recordings (letters, spelled text,
// the line editor's words, numbers, dates and times) is said by that voice,
// unless SONSGRAVADOS keeps the recordings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/window.h"
#include "speech/numbers.h"
#include "speech/settings.h"
#include "speech/speak.h"
#include "speech_env.h"

namespace {

// The texts handed to espeak-ng and the recordings played while `say` ran.
struct Said {
  std::vector<std::string> engine;
  std::vector<std::string> played;
};

Said WhatIsSaid(const std::function<void()>& say) {
  speech_test::ClearTrace();
  say();
  WaitSpeechEnd();
  Said said;
  for (const std::string& line : speech_test::TraceLines()) {
    if (line.rfind("engine espeak-ng ", 0) == 0) said.engine.push_back(line.substr(17));
    if (line.rfind("play ", 0) == 0) said.played.push_back(line.substr(line.rfind('/') + 1));
  }
  return said;
}

class EngineWords : public testing::Test {
 protected:
  void SetUp() override {
    speech_test::WriteSuiteIni();
    speech_test::FillLettersDirectory();
    speech_test::SetKey("TRADUTOR", "SAPI", "S");
    speech_test::SetKey("SERVFALA", "TIPOSAPI", "4");
    speech_test::SetKey("SERVFALA", "VOZ", "0");
  }
  void TearDown() override { SpeechStop(); }
};

TEST_F(EngineWords, RecordedLettersAndWordsAreSaidByTheChosenVoice) {
  SpeechStart(3, "");
  ASSERT_TRUE(EngineActive());
  ASSERT_TRUE(EngineSaysRecordings());
  struct Case {
    const char* what;
    std::function<void()> say;
    const char* engine;  // UTF-8
  };
  const Case cases[] = {
      {"b", [] { SpeakChar('b'); }, "bê"},
      {"j", [] { SpeakChar('j'); }, "jota"},
      {"comma", [] { SpeakChar(','); }, "vírgula"},
      {"e acute", [] { SpeakChar(0xE9); }, "é agudo"},
      {"spelled", [] { SpellText("Ab7"); }, "a, bê, sete"},
      {"delete", [] { PlayRecordedMessage("_DEL"); }, "apagado"},
      {"speed", [] { PlayRecordedMessage("_VELOC"); }, "velocidade"},
      {"phonetic", [] { PlayRecordedMessage("_FON66"); }, "b, de bravo"},
      {"zero", [] { PlayRecordedMessage("_zero"); }, "zero"},
      {"number", [] { SpeakNumberWords(NumberToWords(21), true); }, "vinte e uma"},
      {"thousands", [] { SpeakNumberWords(NumberToWords(2003), false); }, "dois mil e três"},
      {"date", [] { SpeakDate(3, 1, 2027); },
       "domingo, três de janeiro de dois mil e vinte e sete"},
      {"first", [] { SpeakDate(1, 3, 2000); }, "quarta-feira, primeiro de março de dois mil"},
      {"one o'clock", [] { SpeakTime(1, 1); }, "uma hora e um minuto"},
      {"time", [] { SpeakTime(9, 5); }, "nove horas e cinco minutos"},
      {"full hour", [] { SpeakTime(12, 0); }, "doze horas"},
  };
  for (const Case& c : cases) {
    const Said said = WhatIsSaid(c.say);
    EXPECT_EQ(said.engine, std::vector<std::string>{c.engine}) << c.what;
    EXPECT_TRUE(said.played.empty()) << c.what << ": " << speech_test::Joined(said.played);
  }
  // A character without a name, and an unknown key's recording, stay
  // silent for the engine; the recording is played as before.
  EXPECT_TRUE(WhatIsSaid([] { SpeakChar(0); }).engine.empty());
  speech_test::WriteWav(speech_test::LettersDir() + "/_OUTRO.wav", 200);
  const Said other = WhatIsSaid([] { PlayRecordedMessage("_OUTRO"); });
  EXPECT_TRUE(other.engine.empty());
  EXPECT_EQ(other.played, std::vector<std::string>{"_OUTRO.wav"});
}

TEST_F(EngineWords, SonsGravadosKeepsTheRecordings) {
  speech_test::SetKey("SERVFALA", "SONSGRAVADOS", "S");
  SpeechStart(3, "");
  ASSERT_TRUE(EngineActive());
  EXPECT_FALSE(EngineSaysRecordings());
  const Said letter = WhatIsSaid([] { SpeakChar('b'); });
  EXPECT_TRUE(letter.engine.empty());
  const Said time = WhatIsSaid([] { SpeakTime(9, 5); });
  EXPECT_TRUE(time.engine.empty());
  EXPECT_EQ(time.played, (std::vector<std::string>{"_nove.wav", "_horas.wav", "_e.wav",
                                                   "_cinco.wav", "_minutos.wav"}));
}

}  // namespace
