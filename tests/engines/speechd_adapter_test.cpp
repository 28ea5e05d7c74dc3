// SPDX-License-Identifier: GPL-3.0-or-later
// The speech-dispatcher engine (the SAPI 5 kinds) through the dispatcher,
// against a private daemon of the test's own.
#include "engines/speechd_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "console/window.h"
#include "engine_env.h"
#include "engines/dispatcher.h"

namespace {

// Runs the engine through its public calls (start, speak, busy, silence, stop) and compares its
// state and event times with what the daemon should cause. One daemon serves the whole fixture
// suite, while each test starts its own engine and the teardown silences and stops it. Speech ends
// asynchronously, so the tests speak first and then wait for the engine to turn idle or for an
// event time to change. The last test stands outside the fixture because it needs no daemon to be
// running.
std::string LongText(int sentences) {
  std::string text;
  for (int i = 0; i < sentences; ++i) text += "Esta frase longa serve para medir a fala. ";
  return text;
}

// Returns as soon as the engine is idle. The deadline is checked only between waits, so a single
// long WaitMessage can overrun it.
bool WaitIdle(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (!EngineBusy(false)) return true;
    WaitMessage();
  }
  return false;
}

// GoogleTest runs TearDown even when SetUp skips or fails, so EngineSilence and EngineStop must
// also cope with no engine started, and with one the test has already stopped.
class SpeechdEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (engine_test::HaveSpeechDispatcher()) daemon_ = engine_test::StartDaemon();
  }
  static void TearDownTestSuite() { engine_test::StopDaemon(); }
  void SetUp() override {
    if (!engine_test::HaveSpeechDispatcher()) GTEST_SKIP() << "speech-dispatcher is not installed";
    ASSERT_TRUE(daemon_);
    engine_test::ClearTrace();
  }
  void TearDown() override {
    EngineSilence();
    EngineStop();
  }
  // Static because the suite's setup fills it once for all tests; the test that kills the daemon
  // sets it again after the restart.
  static bool daemon_;
};
bool SpeechdEngine::daemon_ = false;

TEST_F(SpeechdEngine, VoiceNumbersOutsideTheListTakeThePortugueseDefaultAtItsOwnRate) {
  const size_t count = EngineVoices(EngineAdapterKind::kSapi51).size();
  // The table asks for voices 2 and 3, which must exist for their rows to mean anything.
  ASSERT_GE(count, 3u);
  struct Case {
    int voice, rate, kind;
    int voice_in_use, rate_in_use;
    const char* language;  // set instead of a voice; empty: a voice was chosen
  };
  // A rate in range is multiplied by ten, so 5 becomes 50. A voice number outside the list loses
  // its rate too: count + 1 with rate 5 ends as voice 0 at rate 0, while an explicit voice 0 keeps
  // its 50.
  const Case cases[] = {
      {3, 5, 5, 3, 50, ""},
      {3, -10, 54, 3, -100, ""},
      // 0: the user's own voice, told to speak Brazilian Portuguese.
      {0, 5, 5, 0, 50, "pt-BR"},
      {static_cast<int>(count) + 1, 5, 54, 0, 0, "pt-BR"},
      {-2, 7, 5, 0, 0, "pt-BR"},
      // A rate the daemon cannot take is ignored: the voice keeps its own.
      {2, 11, 5, 2, 0, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(EngineStart(c.voice, c.rate, 0, c.kind, "")) << c.voice;
    EXPECT_EQ(EngineKind(), c.kind);
    EXPECT_EQ(SpeechdVoiceInUse(), c.voice_in_use) << c.voice;
    EXPECT_EQ(SpeechdRateInUse(), c.rate_in_use) << c.voice << " " << c.rate;
    EXPECT_EQ(SpeechdLanguageInUse(), c.language) << c.voice;
    EngineStop();
  }
}

TEST_F(SpeechdEngine, ALanguageTagKeepsTheUsersVoiceAndANameChoosesOne) {
  const std::vector<std::string> voices = EngineVoices(EngineAdapterKind::kSapi51);
  // Gives the 1-based number EngineStart expects, or -1 if the label is absent, which the
  // assertion below turns into a failure.
  const auto number_of = [&](const std::string& label) {
    const auto at = std::find(voices.begin(), voices.end(), label);
    return at == voices.end() ? -1 : static_cast<int>(at - voices.begin()) + 1;
  };
  const int brazil = number_of("Portuguese (Brazil) (pt-BR)");
  ASSERT_GT(brazil, 0);
  struct Case {
    const char* voz;
    int voice_in_use;
    const char* language;
  };
  // Tags leave voice 0 in use and set only the language, whatever their case or separator. A name
  // selects the listed voice and leaves the language empty; the \xEA row shows that accents are
  // ignored in the match.
  const Case cases[] = {
      {"pt-br", 0, "pt-BR"},
      {"PT_BR", 0, "pt-BR"},
      {"pt", 0, "pt"},
      {"Portuguese (Brazil)", brazil, ""},
      {"portugu\xEAse (brazil)", brazil, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(EngineStart(std::string(c.voz), 0, 0, 5, "")) << c.voz;
    EXPECT_EQ(SpeechdVoiceInUse(), c.voice_in_use) << c.voz;
    EXPECT_EQ(SpeechdLanguageInUse(), c.language) << c.voz;
    EngineStop();
  }
  // The literal is split because c and a are hexadecimal digits and would otherwise be read as
  // part of the \xED escape.
  EXPECT_FALSE(EngineStart(std::string("Let\xED"
                                       "cia"),
                           0, 0, 5, ""));
  // The reason repeats the name with its accent as it was given, not the folded form used for
  // matching.
  EXPECT_EQ(EngineStartFailure(),
            "n\xE3o h\xE1 voz Let\xED"
            "cia; a lista tem " +
                std::to_string(voices.size()) + " vozes");
}

TEST_F(SpeechdEngine, EachSpeedLevelIsAStepOfTheDaemonsRate) {
  struct Case {
    int level, rate, rate_in_use;
  };
  // The result is the level's base plus ten times the rate, held within -100 to 100: level 4 with
  // -2 gives 15 - 20 = -5, and level 5 with 8 gives 37 + 80 = 117, cut to 100. Level 9 with 3
  // gives 30, the same base of 0 as level 3.
  const Case cases[] = {
      {1, 0, -55}, {2, 0, -28},    {3, 0, 0},   {4, 0, 15}, {5, 0, 37},
      {5, 8, 100}, {1, -10, -100}, {4, -2, -5}, {9, 3, 30},
  };
  for (const Case& c : cases) {
    SetEngineSpeedLevel(c.level);
    ASSERT_TRUE(EngineStart(0, c.rate, 0, 5, ""));
    EXPECT_EQ(SpeechdRateInUse(), c.rate_in_use) << c.level << " " << c.rate;
    EngineStop();
  }
  // Level 3 adds nothing to the rate, which the figures in the voice number test rely on.
  SetEngineSpeedLevel(3);
}

TEST_F(SpeechdEngine, BusyWhileSpeakingAndIdleAfterTheEndEvent) {
  ASSERT_TRUE(EngineStart(1, 0, 0, 5, ""));
  // Nothing said: idle at once, and no wake-up is needed.
  EXPECT_FALSE(EngineBusy(false));
  EngineSpeak(LongText(3));
  EXPECT_TRUE(EngineBusy(false));
  // The text only and the whole speech are the same question here.
  EXPECT_TRUE(EngineBusy(true));
  ASSERT_TRUE(WaitIdle(30));
  const SpeechdEventTimes times = SpeechdLastEventTimes();
  EXPECT_GT(times.begin_ns, 0);
  EXPECT_GT(times.end_ns, times.begin_ns);
}

TEST_F(SpeechdEngine, AnEmptyTextIsSpokenAsABlank) {
  ASSERT_TRUE(EngineStart(1, 0, 0, 5, ""));
  // Taken before speaking, so that an end event from earlier speech cannot satisfy the last check.
  const int64_t before = SpeechdLastEventTimes().end_ns;
  EngineSpeak("");
  ASSERT_TRUE(WaitIdle(10));
  EXPECT_GT(SpeechdLastEventTimes().end_ns, before);
}

TEST_F(SpeechdEngine, SilencePurgesALongText) {
  ASSERT_TRUE(EngineStart(1, 0, 0, 54, ""));
  EngineSpeak(LongText(200));
  EngineSpeak(LongText(200));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Silence must interrupt a message already being spoken, not one still queued, so the test first
  // waits for its begin event.
  while (SpeechdLastEventTimes().begin_ns == 0 && std::chrono::steady_clock::now() < end) {
    PauseMs(5);
  }
  // If the speech had already ended, the idle check after EngineSilence would prove nothing.
  ASSERT_TRUE(EngineBusy(false));
  EngineSilence();
  EXPECT_FALSE(EngineBusy(false));
  // The daemon says so: the message it was speaking was cancelled.
  ASSERT_TRUE(WaitIdle(5));
  const auto cancelled = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The engine reports idle at once, but the daemon's cancel event arrives later and has to be
  // polled for.
  while (SpeechdLastEventTimes().cancel_ns == 0 && std::chrono::steady_clock::now() < cancelled) {
    PauseMs(5);
  }
  EXPECT_GT(SpeechdLastEventTimes().cancel_ns, 0);
  // And it speaks again afterwards.
  EngineSpeak(LongText(3));
  EXPECT_TRUE(EngineBusy(false));
  EXPECT_TRUE(WaitIdle(30));
}

TEST_F(SpeechdEngine, ADaemonThatDiesIsReportedLost) {
  ASSERT_TRUE(EngineStart(1, 0, 0, 5, ""));
  EXPECT_FALSE(EngineLost());
  // Long enough to be still in progress when the daemon is killed.
  EngineSpeak(LongText(100));
  ASSERT_TRUE(EngineBusy(false));
  engine_test::StopDaemon("kill");
  // Busy does not wait for an end event that will never come.
  ASSERT_TRUE(WaitIdle(5));
  EXPECT_TRUE(EngineLost());
  // And the lost engine takes no more texts.
  EngineSpeak("nada");
  EXPECT_FALSE(EngineBusy(false));
  EngineStop();
  // The daemon is shared, so later tests in the suite need a new one.
  daemon_ = engine_test::StartDaemon();
}

// A plain TEST, so the fixture's daemon is either not started yet or already stopped with its
// suite. The kind is still recorded when the start fails, and an engine that never started counts
// as idle, not lost.
TEST(SpeechdWithoutDaemon, StartFailsAndSaysNothing) {
  // engine_env points libspeechd at a socket where nothing listens.
  EXPECT_FALSE(EngineStart(1, 0, 0, 5, ""));
  EXPECT_EQ(EngineKind(), 5);
  EXPECT_FALSE(EngineBusy(false));
  EXPECT_FALSE(EngineLost());
  EXPECT_TRUE(EngineVoices(EngineAdapterKind::kSapi54).empty());
}

}  // namespace
