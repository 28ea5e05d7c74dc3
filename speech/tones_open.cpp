// SPDX-License-Identifier: GPL-3.0-or-later
// Dialling tones from the recorded tone files, and opening what the user
// typed: a web address with the suite's browser, a document with the
// program the suite gives its extension (or the desktop's own choice), a
// program by starting it. Programs are started with an argument vector,
// never through a shell, so the typed text reaches them as one argument
// whatever it holds.
#include "speech/tones_open.h"

#include <string>
#include <vector>

#include "audio/wav_player.h"
#include "console/window.h"
#include "diphone/synth.h"
#include "platform/dirs.h"
#include "platform/spawn.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "speech/service_state.h"
#include "speech/settings.h"
#include "speech/speak.h"

namespace {

constexpr size_t kLongestTarget = 255;
// Opens addresses and documents that the suite assigns no program of its own.
constexpr const char* kDesktopOpener = "xdg-open";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

void WaitWhileSpeaking() {
  while (SpeechBusy()) WaitMessage();
}

}  // namespace

void PlayDtmfTones(std::string_view text) {
  // The tones keep their pitch: the faster rate would raise it.
  const bool boost = RateBoost();
  SetRateBoost(false);
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '#' || c == '*') {
      const std::string name(1, c == '*' ? 'X' : c);
      PlaySoundFile(SynthLettersDirectory() + "dtmf_" + name + ".wav", "tone", name);
      WaitWhileSpeaking();
      PauseMs(100);
    } else if (c == ',') {
      PauseMs(1000);
    }
  }
  SetRateBoost(boost);
}

void OpenTarget(std::string_view text) {
  const std::string target(text.substr(0, kLongestTarget));
  const std::string dir = platform::CurrentDirectory();
  std::string program;  // UTF-8, as the system takes it
  std::vector<std::string> arguments;
  const std::string utf8 = platform::Cp1252ToUtf8(target);
  if (StartsWith(target, "http://") || StartsWith(target, "https://") ||
      StartsWith(target, "www.")) {
    program = platform::Cp1252ToUtf8(ReadSuiteSetting("AUDIRA", "PROG.HTM"));
    // The desktop opens a bare "www." name as a file; it is an address.
    arguments.push_back(program.empty() && StartsWith(target, "www.") ? "http://" + utf8 : utf8);
    if (program.empty()) program = kDesktopOpener;
  } else {
    const std::string path = !target.empty() && target[0] == '/' ? utf8 : dir + "/" + utf8;
    const size_t dot = target.find('.');
    const std::string ext = platform::Cp1252UpperText(
        dot == std::string::npos ? target.substr(0, 3) : target.substr(dot + 1, 3));
    // Programs are the suite's EXE and COM files and, as Linux names them,
    // executable files without an extension. A document is opened, never
    // run, even with the execute bit that disks shared with Windows give
    // every file.
    const size_t slash = target.rfind('/');
    const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    const bool bare_name = target.find('.', name_at) == std::string::npos;
    if (ext == "EXE" || ext == "COM" || (bare_name && platform::IsExecutableFile(path))) {
      program = path;
    } else {
      program = platform::Cp1252ToUtf8(ReadSuiteSetting("AUDIRA", "PROG." + ext));
      if (program.empty()) program = kDesktopOpener;
      arguments.push_back(utf8);
    }
  }
  WaitWhileSpeaking();
  platform::Trace("open", target);
  const bool started = platform::StartProgram(program, arguments, dir);
  if (!started) {
    // The design stays silent here; a user who cannot see would wait for
    // a window that never comes.
    platform::Trace("open-failed", target);
    SpeakText("N\xE3o foi poss\xEDvel abrir " + target);
  }
  WaitWhileSpeaking();
}
