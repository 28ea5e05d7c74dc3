// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA bridge. The data files live in one directory under one base
// name; without a directory they are looked for beside the br4 database.
#include "engines/mbrola_bridge.h"

#include <algorithm>

#include "console/window.h"
#include "engines/adapter.h"
#include "engines/mbrola_voice.h"
#include "platform/trace.h"

namespace {

MbrolaPaths g_paths;
// Tells whether SetMbrolaSettings has run; until then MbrolaSettingsPaths fills in the defaults
// itself.
bool g_configured = false;

void Wake() {
  PostConsoleMessage(ConsoleMessage::kEngineWake, 0, 0);
}

}  // namespace

void SetMbrolaSettings(const std::string& database, const std::string& directory,
                       const std::string& base) {
  g_paths.database = database.empty() ? "br4" : database;
  std::string dir = directory;
  if (dir.empty()) {
    std::string registered;
    // Dropping the three letters of the file name leaves the directory: /usr/share/mbrola/br4/br4
    // gives /usr/share/mbrola/br4/. The lookup is for br4 even when another database is
    // configured.
    if (FindMbrolaDatabase("br4", registered) && registered.size() >= 3)
      dir = registered.substr(0, registered.size() - 3);
    else
      dir = "/audira/vozmbrola/";
  }
  if (dir.back() != '/') dir += '/';
  const std::string stem = dir + (base.empty() ? "portug" : base);
  g_paths.rules = stem + ".nrl";
  g_paths.exceptions = stem + ".exc";
  g_paths.abbreviations = stem + ".abr";
  g_paths.prosody = stem + ".pro";
  g_paths.diphones = stem + ".dfn";
  g_configured = true;
}

const MbrolaPaths& MbrolaSettingsPaths() {
  if (!g_configured) SetMbrolaSettings("", "", "");
  return g_paths;
}

double MbrolaDurationFactor(int rate, int level) {
  // A higher rate shortens the sounds: rate 3 gives 0.6, rate 6 reaches the lower bound 0.4 and
  // rate -12 the upper bound 1.6.
  const double by_rate = std::clamp(0.8 - rate / 15.0, 0.4, 1.6);
  return std::clamp(by_rate / SpeedLevelFactor(level), 0.32, 2.0);
}
double MbrolaPitchFactor(int pitch) {
  // Pitch 0 gives 1.0, the voice's own, and pitch 11 gives 2.0.
  return (pitch + 11) / 11.0;
}

bool MbrolaStart(int rate, int pitch, const std::string& output_file, int level) {
  const MbrolaPaths& p = MbrolaSettingsPaths();
  // The output file must be set before VoiceOpen, which reads it to choose between file and
  // player. The factors can follow, since only VoiceSpeak reads them.
  SetVoiceOutputFile(output_file);
  SetVoiceVolume(kMbrolaVolumeRatio);
  const bool ready =
      VoiceOpen(p.database, p.rules, p.exceptions, p.abbreviations, p.prosody, p.diphones);
  SetVoiceFactors(MbrolaDurationFactor(rate, level), MbrolaPitchFactor(pitch));
  if (!ready) platform::Trace("engine", "mbrola: a voz recusou abrir: " + LastVoiceError());
  return ready;
}

const std::string& MbrolaStartFailure() {
  return VoiceOpenFailure();
}

void MbrolaSpeak(const std::string& text) {
  VoiceSpeak(text);
  Wake();
}

bool MbrolaBusy() {
  bool busy = VoiceBusy();
  // Asking has a side effect: a waiting key cuts the sound, which also ends the wait in
  // MbrolaStop.
  if (KeyAvailable()) {
    MbrolaSilence();
    busy = false;
  }
  Wake();
  return busy;
}

void MbrolaSilence() {
  VoiceSilence();
  Wake();
}

// Lets the sound finish before closing, looking again after each pause of 500 ms.
void MbrolaStop() {
  while (MbrolaBusy()) PauseMs(500);
  MbrolaSilence();
  VoiceClose();
}
