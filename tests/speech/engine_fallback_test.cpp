// SPDX-License-Identifier: GPL-3.0-or-later
// The speech service when its outside engine fails in the middle of a run:
// the built-in voice takes over for the rest of it and says so once. The
// engine is speech-dispatcher, a private daemon that the test kills.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "console/window.h"
#include "engines/dispatcher.h"
#include "speech/settings.h"
#include "speech/speak.h"
#include "speech_env.h"

namespace {

const char kLostMessage[] =
    "speak A voz externa deixou de responder. Continuo com a voz do programa.";

std::string DaemonCommand(const char* what) {
  return "SPEECHD_OWNER=" + std::to_string(getpid()) + " " + FOLIANTE_SOURCE_DIR +
         "/tests/engines/speechd.sh " + what + " " + speech_test::Root() +
         "/speechd >/dev/null 2>&1";
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

class EngineFallback : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v speech-dispatcher >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "speech-dispatcher is not installed";
    }
    speech_test::WriteSuiteIni();
    speech_test::SetKey("TRADUTOR", "SAPI", "S");
    speech_test::SetKey("SERVFALA", "TIPOSAPI", "5");
  }
  void TearDown() override {
    while (KeyAvailable()) WaitKey();
    // Some tests kill the daemon on purpose; stopping it then fails.
    [[maybe_unused]] const int status = std::system(DaemonCommand("stop").c_str());
  }
  void StartDaemon() {
    ASSERT_EQ(std::system(DaemonCommand("start").c_str()), 0);
    setenv("SPEECHD_ADDRESS",
           ("unix_socket:" + speech_test::Root() + "/speechd/speechd.sock").c_str(), 1);
  }
};

TEST_F(EngineFallback, ADaemonKilledMidTextLeavesTheBuiltInVoice) {
  StartDaemon();
  SpeechStart(3, "");
  ASSERT_TRUE(EngineActive());
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Uma frase longa que o daemon vai dizer. ";
  SpeakText(text);
  ASSERT_TRUE(SpeechBusy());
  speech_test::ClearTrace();
  ASSERT_EQ(std::system(DaemonCommand("kill").c_str()), 0);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (SpeechBusy() && std::chrono::steady_clock::now() < end) WaitMessage();
  EXPECT_FALSE(SpeechBusy());
  EXPECT_FALSE(EngineActive());
  // The question whether speech goes on says nothing; the next text does.
  EXPECT_EQ(Count(speech_test::TraceLines(), kLostMessage), 0)
      << speech_test::Joined(speech_test::TraceLines());
  SpeakText("depois");
  SpeakText("e mais");
  const std::vector<std::string> lines = speech_test::TraceLines();
  EXPECT_EQ(Count(lines, kLostMessage), 1) << speech_test::Joined(lines);
  const auto lost = std::find(lines.begin(), lines.end(), kLostMessage);
  EXPECT_LT(lost, std::find(lines.begin(), lines.end(), "synth depois"))
      << speech_test::Joined(lines);
  // The message and what follows are the built-in voice's.
  EXPECT_TRUE(HasLineStarting(lines, "synth A voz externa")) << speech_test::Joined(lines);
  EXPECT_EQ(Count(lines, "synth depois"), 1) << speech_test::Joined(lines);
  EXPECT_EQ(Count(lines, "synth e mais"), 1) << speech_test::Joined(lines);

  // A restart of the service (a new speed) does not go back to the engine,
  // even with the daemon running again.
  StartDaemon();
  SpeechStop();
  speech_test::ClearTrace();
  SpeechStart(2, "");
  EXPECT_FALSE(EngineActive());
  EXPECT_FALSE(HasLineStarting(speech_test::TraceLines(), "engine start"));
  SpeechStop();
}

TEST_F(EngineFallback, AStartThatFailsSaysNothing) {
  // No daemon at the configured address.
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + speech_test::Root() + "/nada.sock").c_str(), 1);
  speech_test::ClearTrace();
  SpeechStart(3, "");
  EXPECT_FALSE(EngineActive());
  SpeakText("sem motor");
  const std::vector<std::string> lines = speech_test::TraceLines();
  EXPECT_EQ(Count(lines, kLostMessage), 0);
  EXPECT_EQ(Count(lines, "synth sem motor"), 1) << speech_test::Joined(lines);
  SpeechStop();
}

}  // namespace
