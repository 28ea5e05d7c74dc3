// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the diphone database reads and the recorded units: the
// input is split into the index, the samples, a recorded unit's WAVE file
// and a phonetic string, which is spoken into a buffer that is dropped.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "diphone/synth.h"
#include "platform/profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string g_dir;
long g_round = 0;

void Drop(const uint8_t*) {}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The database is known again by its files' sizes and times; every round
// gets times of its own so that it is read again.
void Stamp(const std::string& path) {
  const timespec times[2] = {{1000000 + g_round, 0}, {1000000 + g_round, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzzing::PrivateDirectory();
  mkdir((g_dir + "/letras").c_str(), 0755);
  mkdir((g_dir + "/difones").c_str(), 0755);
  // Real rules and exceptions: the target is about the sound data.
  fuzzing::WriteFile(g_dir + "/difones/regras.rgr", Slurp(FOLIANTE_SOURCE_DIR "/data/regras.rgr"));
  fuzzing::WriteFile(g_dir + "/difones/portug.exc", Slurp(FOLIANTE_SOURCE_DIR "/data/portug.exc"));
  platform::WriteProfileString("AUDIRA.INI", "TRADUTOR", "dirLetras", g_dir + "/letras");
  platform::WriteProfileString("AUDIRA.INI", "TRADUTOR", "DIRDIFONES", g_dir + "/difones");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  ++g_round;
  SynthSpeedSettings settings;
  settings.DatabaseName = "FUZZ";
  settings.DiphoneCut = input.ConsumeIntegral<int>();
  settings.DiphoneFloor = input.ConsumeIntegral<int>();
  settings.WordGap = input.ConsumeIntegral<int>();
  SetSynthSpeedSettings(settings);
  const std::string base = g_dir + "/difones/FUZZ";
  fuzzing::WriteFile(base + ".IND", input.ConsumeRandomLengthString(4096));
  fuzzing::WriteFile(base + ".DIF", input.ConsumeRandomLengthString(8192));
  fuzzing::WriteFile(g_dir + "/letras/_65.wav", input.ConsumeRandomLengthString(2048));
  Stamp(base + ".IND");
  Stamp(base + ".DIF");
  if (SynthStart() != 0) return 0;
  SpeakPhonetic("[_A] [k/a/z/a] [$a/ka/az/za/a$]", Drop);
  SpeakPhonetic(input.ConsumeRemainingBytesAsString(), Drop);
  SynthStop();
  return 0;
}
