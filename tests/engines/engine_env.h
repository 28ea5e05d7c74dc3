// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the engine tests: a private directory, the event trace,
// SDL's disk audio driver writing what was played into that directory, and
// a private speech-dispatcher daemon for the tests that want one. Without a
// daemon of their own the tests point libspeechd at a socket where nothing
// listens, so that they never reach the user's daemon. Include it in one
// test file per executable; the environment is set before main.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/suite_env.h"

namespace engine_test {

inline const std::string& Root() {
  static const std::string root = suite_env::MakeRoot("engines");
  return root;
}

inline std::string TracePath() {
  return Root() + "/trace";
}
inline std::string CapturePath() {
  return Root() + "/tocado.raw";
}
inline std::string DaemonDir() {
  return Root() + "/speechd";
}
inline std::string DaemonScript() {
  return std::string(FOLIANTE_SOURCE_DIR) + "/tests/engines/speechd.sh";
}

inline const bool kEnvironmentSet = [] {
  Root();
  std::atexit([] {
    if (std::system((DaemonScript() + " stop " + DaemonDir() + " >/dev/null 2>&1").c_str()) != 0)
      std::fprintf(stderr, "speechd.sh stop failed\n");
    std::error_code ignored;
    std::filesystem::remove_all(Root(), ignored);
  });
  setenv("AUDIRA_TRACE", TracePath().c_str(), 1);
  setenv("AUDIRA_CONSOLE", "nenhum", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", CapturePath().c_str(), 1);
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + Root() + "/sem-daemon.sock").c_str(), 1);
  return true;
}();

inline std::vector<std::string> TraceLines() {
  return suite_env::FileLines(TracePath());
}

inline void ClearTrace() {
  suite_env::EmptyFile(TracePath());
}

// The trace lines that begin with `prefix`.
inline std::vector<std::string> TraceLinesStarting(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : TraceLines()) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// What SDL's disk driver was given so far, as 16-bit samples.
inline std::vector<int16_t> Captured() {
  std::ifstream in(CapturePath(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

// Samples louder than `floor`: speech, not the silence the device idles on.
inline size_t LoudSamples(const std::vector<int16_t>& samples, int floor = 500) {
  size_t n = 0;
  for (int16_t s : samples) n += s > floor || s < -floor;
  return n;
}

inline bool HaveSpeechDispatcher() {
  return std::system("command -v speech-dispatcher >/dev/null 2>&1") == 0;
}

// Starts the private daemon and points libspeechd at it.
inline bool StartDaemon() {
  const std::string command = "SPEECHD_OWNER=" + std::to_string(getpid()) + " " + DaemonScript() +
                              " start " + DaemonDir() + " >/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + DaemonDir() + "/speechd.sock").c_str(), 1);
  return true;
}

// The script fails when the daemon is already gone, which some tests cause
// on purpose: its status says nothing here.
inline void StopDaemon(const char* how = "stop") {
  [[maybe_unused]] const int status =
      std::system((DaemonScript() + " " + how + " " + DaemonDir() + " >/dev/null 2>&1").c_str());
}

}  // namespace engine_test
