// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the speech tests: a private system directory, a letters
// directory of short recorded sounds, the event trace and the silent sound
// device. Include it in one test file per executable; the environment is set
// before main, ahead of the first trace line.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dirs.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "ptfront/number_words.h"
#include "tests/support/suite_env.h"

namespace speech_test {

// The test's own directory, removed when the test ends.
inline const std::string& Root() {
  static const std::string root = suite_env::MakeRoot("speech");
  return root;
}

inline std::string MakeTempDir(const char* tag) {
  std::string pattern = Root() + "/" + tag + ".XXXXXX";
  return mkdtemp(pattern.data());
}
inline std::string SysDir() {
  return Root() + "/sys";
}
inline std::string LettersDir() {
  return Root() + "/letras";
}
inline std::string MessagesDir() {
  return Root() + "/mensagens";
}
inline std::string TracePath() {
  return Root() + "/trace";
}

inline const bool kEnvironmentSet = [] {
  // Made before the handler is registered, so that it outlives the handler.
  Root();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Root(), ignored);
  });
  platform::MakeDirectories(SysDir());
  platform::MakeDirectories(LettersDir());
  platform::MakeDirectories(MessagesDir());
  setenv("AUDIRA_SYSDIR", SysDir().c_str(), 1);
  setenv("AUDIRA_TRACE", TracePath().c_str(), 1);
  setenv("AUDIRA_DATADIR", FOLIANTE_DATA_DIR, 1);
  setenv("AUDIRA_CONSOLE", "nenhum", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // No speech daemon unless a test starts its own: never the user's.
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + Root() + "/sem-daemon.sock").c_str(), 0);
  return true;
}();

// A canonical 8-bit mono 11025 Hz file of `samples` audible samples.
inline void WriteWav(const std::string& path, uint32_t samples) {
  std::vector<uint8_t> bytes(44 + samples);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::copy_n("RIFF", 4, bytes.begin());
  put32(4, 36 + samples);
  std::copy_n("WAVEfmt ", 8, bytes.begin() + 8);
  put32(16, 16);
  bytes[20] = 1;
  bytes[22] = 1;
  put32(24, 11025);
  put32(28, 11025);
  bytes[32] = 1;
  bytes[34] = 8;
  std::copy_n("data", 4, bytes.begin() + 36);
  put32(40, samples);
  for (uint32_t i = 0; i < samples; ++i) bytes[44 + i] = i % 2 ? 168 : 88;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Every character sound and the recorded words of numbers, dates and times.
inline void FillLettersDirectory() {
  for (int c = 0; c < 256; ++c) WriteWav(LettersDir() + "/_" + std::to_string(c) + ".wav", 200);
  ptfront::ForEachNumberWord([](const ptfront::NumberWord& w) {
    WriteWav(LettersDir() + "/" + ptfront::RecordingName(w.name) + ".wav", 200);
  });
  WriteWav(LettersDir() + "/_MENOS.wav", 200);
}

// One key of the system directory's AUDIRA.INI.
inline void SetKey(const std::string& section, const std::string& key, const std::string& value) {
  platform::WriteProfileString("AUDIRA.INI", section, key, value);
}

inline std::string DiphonesDir() {
  return Root() + "/difones";
}

// A voice of no diphones: an empty database and empty rules, so that the
// built-in synthesiser starts and every word run is heard as little noise.
inline void WriteFixtureVoice() {
  platform::MakeDirectories(DiphonesDir());
  for (const char* name : {"teste.IND", "teste.DIF", "regras.rgr", "portug.exc"}) {
    std::ofstream(DiphonesDir() + "/" + name);
  }
}

// A fresh AUDIRA.INI in the system directory with the fixture voice at every
// speed level and the test's letters directory.
inline void WriteSuiteIni() {
  WriteFixtureVoice();
  std::remove((SysDir() + "/AUDIRA.INI").c_str());
  SetKey("TRADUTOR", "DIRLETRAS", LettersDir());
  SetKey("TRADUTOR", "DIRDIFONES", DiphonesDir());
  for (int level = 1; level <= 5; ++level) {
    SetKey("SINTETIZADOR", "DIFONES" + std::to_string(level), "teste");
  }
}

inline std::vector<std::string> TraceLines() {
  return suite_env::FileLines(TracePath());
}

inline void ClearTrace() {
  suite_env::EmptyFile(TracePath());
}

// What was heard, one short token per trace line: "char 65" (for "char A"), "synth casa",
// "pause 150", "click", "beep", and "_zero" for a played file (its name
// without the directory and ".wav"). The text handed to SpeakText itself
// ("speak") is left out.
inline std::vector<std::string> Heard() {
  std::vector<std::string> heard;
  for (const std::string& line : TraceLines()) {
    if (line.rfind("play ", 0) == 0) {
      std::string name = line.substr(line.rfind('/') + 1);
      if (name.size() > 4) name.resize(name.size() - 4);
      heard.push_back(name);
    } else if (line.rfind("char ", 0) == 0) {
      // The code reads better than the character: blanks and control codes.
      const std::string c = platform::Utf8ToCp1252(line.substr(5));
      heard.push_back("char " + std::to_string(c.empty() ? 0 : static_cast<uint8_t>(c[0])));
    } else if (line.rfind("speak", 0) != 0) {
      heard.push_back(line);
    }
  }
  return heard;
}

inline std::string Joined(const std::vector<std::string>& items) {
  std::ostringstream out;
  for (size_t i = 0; i < items.size(); ++i) out << (i ? " | " : "") << items[i];
  return out.str();
}

}  // namespace speech_test
