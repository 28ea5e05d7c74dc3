// SPDX-License-Identifier: GPL-3.0-or-later
// Speech settings and the start and stop of the speech service: where
// AUDIRA.INI is found, the "@" marker for the suite's program directory, the
// keys that depend on the speed level, and the choice between the built-in
// synthesiser and an outside engine.
#include "speech/settings.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav_player.h"
#include "console/screen.h"
#include "console/window.h"
#include "diphone/synth.h"
#include "engines/dispatcher.h"
#include "engines/mbrola_bridge.h"
#include "platform/dirs.h"
#include "platform/fallback_voice.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "speech/service_state.h"
#include "speech/speak.h"

namespace {

constexpr size_t kValueCapacity = 256;  // 255 characters and the terminator
constexpr const char* kIniName = "AUDIRA.INI";

SpeechServiceState g_state;
// Settings of the speed level read outside their ranges, said once the
// voice works.
std::vector<std::string> g_held_settings;

// The ranges of the speed level's numbers: a unit is at most a second of
// sound, a word gap two seconds, a pause five.
constexpr int kMaxUnitSamples = 11025;
constexpr int kMaxWordGap = 22050;
constexpr int kMaxPauseMs = 5000;
constexpr const char* kSayOutOfRange = "fora dos limites, de ";
constexpr const char* kSayUsing = "; uso ";
std::string g_database_name;  // for the start-up error report
VoiceChoice g_voice_choice;
std::string g_engine_failure;  // why the last start's outside voice did not start

// The outside voice as the user knows it.
std::string EngineTitle(int kind) {
  if (AdapterForKind(kind) == EngineAdapterKind::kMbrola) return "MBROLA";
  const char* name = EngineName(AdapterForKind(kind));
  return name ? name : "externa";
}

// The engine's failure, also on standard error once the console has given
// the terminal back.
std::string g_engine_report;
void WriteEngineReport() {
  if (!g_engine_report.empty()) std::fputs(g_engine_report.c_str(), stderr);
}

// The start directory without a trailing separator, so that the root
// becomes the empty text and "/AUDIRA.INI" is still a proper path.
std::string StartDirectoryBare() {
  std::string dir = platform::StartDirectory();
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

// The bare name when the system directory holds AUDIRA.INI, otherwise the
// file in the start directory.
std::string SuiteFile() {
  const std::string in_system = platform::SystemDirectory() + "/" + kIniName;
  if (platform::PathExists(in_system)) return kIniName;
  return StartDirectoryBare() + "/" + kIniName;
}

std::string ProgramDirectory(const std::string& file) {
  std::string dir = platform::GetProfileString(file, "AUDIRA", "PGMAUDIRA", "", kValueCapacity);
  if (dir.empty() || dir[0] == '@') dir = StartDirectoryBare();
  return dir;
}

// The first "@" that is followed by a separator; both separators count, so
// that values written for the suite on either system work.
size_t FindMarker(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '@' && (text[i + 1] == '/' || text[i + 1] == '\\')) return i;
  }
  return std::string::npos;
}

std::string ExpandMarkers(const std::string& file, const std::string& value) {
  // What a replacement inserted is never searched again: `done` holds it and
  // everything before it, `rest` what may still hold a marker.
  std::string done;
  std::string rest = value;
  while (!done.empty() || !rest.empty()) {
    if (done.empty() && !rest.empty() && rest[0] == '@') {
      done = ProgramDirectory(file);
      rest.erase(0, 1);
      continue;
    }
    const size_t at = FindMarker(rest);
    if (at == std::string::npos) break;
    done += rest.substr(0, at) + ProgramDirectory(file);
    rest.erase(0, at + 1);
  }
  return done + rest;
}

bool IsYes(const std::string& value) {
  return !value.empty() && value[0] != 'N' && value[0] != 'n';
}

int IntegerOr(const std::string& value, int fallback) {
  int n = 0;
  return ConvertInteger(value, n) ? n : fallback;
}

int IntegerPrefix(const std::string& value) {
  int n = 0;
  ConvertInteger(value, n);
  return n;
}

// Why the built-in voice could not start, in the user's words (CP1252).
std::string StartProblem() {
  const std::string dir = platform::SystemDirectory();
  if (!platform::IsDirectory(dir))
    return platform::Utf8ToCp1252("A pasta de configuração não pôde ser criada: ") + dir;
  const std::string ini = dir + "/" + kIniName;
  if (!platform::SettingsFileProblem().empty() && !platform::PathExists(ini))
    return platform::Utf8ToCp1252("O arquivo de configuração não pôde ser criado: ") + ini + " (" +
           platform::Utf8ToCp1252(platform::SettingsFileProblem()) + ")";
  if (platform::IsUnreadable(ini))
    return platform::Utf8ToCp1252("O arquivo de configuração não pode ser lido: ") + ini;
  const std::string& missing = SynthMissing();
  if (missing.empty())
    return platform::Utf8ToCp1252("Nenhum banco de dados de voz está indicado no arquivo ") + ini;
  return platform::Utf8ToCp1252("Não foi encontrado: ") + missing;
}

// What the screen says is also written to standard error, once the console
// has given the terminal back, so that it is not drawn over.
std::string g_exit_report;
void WriteExitReport() {
  if (!g_exit_report.empty()) std::fputs(g_exit_report.c_str(), stderr);
}

// The voice of the program is what failed: the user hears the beep, then
// the reason in the voice that still works (espeak-ng), else the bell.
void SayStartFailure(const std::string& reason) {
  g_exit_report = "foliante: " + platform::Cp1252ToUtf8(reason) + "\n";
  std::atexit(WriteExitReport);
  platform::SystemBeep();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  const std::string said = platform::Utf8ToCp1252("Erro ao iniciar a voz. ") + reason +
                           platform::Utf8ToCp1252(". Tecle Enter para terminar.");
  if (!platform::SayWithFallbackVoice(said)) {
    std::fputs("\a", stderr);
    std::fflush(stderr);
  }
}

std::string WithSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

SpeechServiceState& SpeechState() {
  return g_state;
}

std::string ReadSuiteSetting(const std::string& section, const std::string& key) {
  const std::string file = SuiteFile();
  const std::string value = platform::GetProfileString(file, section.empty() ? "AUDIRA" : section,
                                                       key, "", kValueCapacity);
  return ExpandMarkers(file, value);
}

bool ConvertInteger(std::string_view text, int& value) {
  const platform::ParsedInteger n =
      platform::ParseInteger(text, {.leading_blanks = true, .hexadecimal = true});
  value = n.value;
  return n.whole;
}

SpeechSpeedSettings ReadSpeedSettings(int level) {
  const std::string n = std::to_string(level).substr(0, 2);
  auto key = [&](const char* name) { return ReadSuiteSetting("SINTETIZADOR", name + n); };
  SpeechSpeedSettings settings;
  settings.synth.DatabaseName = key("DIFONES").substr(0, 8);
  auto held = [&](const char* name, int value, int lowest, int highest) {
    if (value >= lowest && value <= highest) return value;
    const int kept = value < lowest ? lowest : highest;
    settings.held.push_back(std::string(name) + n + "=" + std::to_string(value) + " " +
                            kSayOutOfRange + std::to_string(lowest) + " a " +
                            std::to_string(highest) + kSayUsing + std::to_string(kept));
    return kept;
  };
  settings.synth.DiphoneCut =
      held("CORTEFON", IntegerPrefix(key("CORTEFON")), -kMaxUnitSamples, kMaxUnitSamples);
  settings.synth.DiphoneFloor = held("SOBRAFON", IntegerOr(key("SOBRAFON"), 0), 0, kMaxUnitSamples);
  settings.synth.WordGap = held("INTERPAL", IntegerOr(key("INTERPAL"), 0), 0, kMaxWordGap);
  settings.period_cut = IsYes(key("CORTAFALA"));
  settings.rate_boost = IsYes(key("RAPIDINHO"));
  settings.pause_full_stop = held("PAUSAPONTO", IntegerOr(key("PAUSAPONTO"), 250), 0, kMaxPauseMs);
  settings.pause_comma = held("PAUSAVIRG", IntegerOr(key("PAUSAVIRG"), 150), 0, kMaxPauseMs);
  settings.pause_colon =
      held("PAUSADOISPONTOS", IntegerOr(key("PAUSADOISPONTOS"), 200), 0, kMaxPauseMs);
  return settings;
}

void LoadSpeedSettings(int level) {
  g_state.speed_level = level;
  const SpeechSpeedSettings settings = ReadSpeedSettings(level);
  g_database_name = settings.synth.DatabaseName;
  SetSynthSpeedSettings(settings.synth);
  SetPeriodCut(settings.period_cut);
  SetRateBoost(settings.rate_boost);
  g_state.pause_full_stop = settings.pause_full_stop;
  g_state.pause_comma = settings.pause_comma;
  g_state.pause_colon = settings.pause_colon;
  g_held_settings = settings.held;
}

void SetVoiceChoice(const VoiceChoice& choice) {
  g_voice_choice = choice;
}

const std::string& SpeechDatabaseName() {
  return g_database_name;
}

const std::string& SpeechEngineFailure() {
  return g_engine_failure;
}

void SpeechStart(int speed, const std::string& messages_directory) {
  const int code = StartSpeech(speed, messages_directory);
  // Said once: a start again (a change of speed) that fails the same way
  // says nothing more.
  const std::string report = "foliante: " + platform::Cp1252ToUtf8(g_engine_failure) + "\n";
  if (code == 0 && !g_engine_failure.empty() && report != g_engine_report) {
    if (g_engine_report.empty()) std::atexit(WriteEngineReport);
    g_engine_report = report;
    WriteLineAndSpeak(g_engine_failure);
  }
  if (code != 0) {
    StdOutWrite("Erro de inicializa\xE7\xE3o: " + std::to_string(code));
    StdOutLineEnd();
    StdOutWrite("Banco de dados de voz: " + g_database_name);
    StdOutLineEnd();
    const std::string reason = StartProblem();
    StdOutWrite(reason);
    StdOutLineEnd();
    SynthStop();
    SayStartFailure(reason);
    StdInReadLine();
    ConsoleClose(1);
  }
}

int StartSpeech(int speed, const std::string& messages_directory) {
  int level = speed;
  if (level < 1) level = IntegerPrefix(ReadSuiteSetting("TRADUTOR", "VELOCIDADE"));
  if (level < 1 || level > 5) level = 3;
  LoadSpeedSettings(level);

  const int code = SynthStart();
  if (code != 0) return code;
  // Every speed level's database is read now, so that a speed change reads
  // no sound data while the user waits.
  std::vector<std::string> databases;
  for (int n = 1; n <= 5; ++n)
    databases.push_back(ReadSuiteSetting("SINTETIZADOR", "DIFONES" + std::to_string(n)));
  SynthPreload(databases);

  g_state.messages_directory = messages_directory;
  if (!g_state.messages_directory.empty() && g_state.messages_directory.back() != '/') {
    g_state.messages_directory += '/';
  }
  // Read from the system directory's file only, without "@" expansion,
  // like the synthesiser's own copy of the same key.
  g_state.letters_directory = WithSeparator(
      platform::GetProfileString(kIniName, "TRADUTOR", "DIRLETRAS",
                                 platform::DataDirectory() + "/som/letras/", kValueCapacity));

  g_state.engine_active = false;
  const std::string sapi = ReadSuiteSetting("TRADUTOR", "SAPI");
  const bool configured = !sapi.empty() && std::toupper(static_cast<unsigned char>(sapi[0])) != 'N';
  const bool outside = g_voice_choice.mode == VoiceChoice::kEngine ||
                       (g_voice_choice.mode == VoiceChoice::kConfigured && configured);
  g_state.keep_recordings = IsYes(ReadSuiteSetting("SERVFALA", "SONSGRAVADOS"));
  g_engine_failure.clear();
  // An engine given up in this run is not tried again.
  if (outside && !g_state.engine_given_up) {
    const std::string voice = ReadSuiteSetting("SERVFALA", "VOZ");
    int rate = IntegerPrefix(ReadSuiteSetting("SERVFALA", "VELOCIDADE"));
    const int pitch = IntegerPrefix(ReadSuiteSetting("SERVFALA", "TOM"));
    const int kind = g_voice_choice.mode == VoiceChoice::kEngine
                         ? g_voice_choice.kind
                         : IntegerPrefix(ReadSuiteSetting("SERVFALA", "TIPOSAPI"));
    if (kind != 4 && rate > 10) rate = 0;
    SetMbrolaSettings(ReadSuiteSetting("VOZMBROLA", "MBROLA_DB"),
                      ReadSuiteSetting("VOZMBROLA", "DIR"), ReadSuiteSetting("VOZMBROLA", "BASE"));
    SetEngineSpeedLevel(level);
    g_state.engine_active = EngineStart(voice, rate, pitch, kind, "");
    g_state.chosen_engine_kind = kind;
    if (!g_state.engine_active) {
      g_engine_failure = platform::Utf8ToCp1252("A voz ") + EngineTitle(kind) +
                         platform::Utf8ToCp1252(" não começou: ") + EngineStartFailure();
    }
  }
  for (const std::string& said : g_held_settings) WriteLineAndSpeak(said);
  g_held_settings.clear();
  return 0;
}

void SpeechStop() {
  while (SpeechBusy()) WaitMessage();
  SilenceSpeech();
  if (g_state.engine_active) {
    EngineStop();
    g_state.engine_active = false;
  }
  SynthStop();
}

const std::string& MessagesDirectory() {
  return g_state.messages_directory;
}
const std::string& LettersDirectory() {
  return g_state.letters_directory;
}
int SpeedLevel() {
  return g_state.speed_level;
}
int PauseFullStop() {
  return g_state.pause_full_stop;
}
int PauseComma() {
  return g_state.pause_comma;
}
int PauseColon() {
  return g_state.pause_colon;
}
bool EngineActive() {
  return g_state.engine_active;
}
bool KeyEcho() {
  return g_state.key_echo;
}
void SetKeyEcho(bool on) {
  g_state.key_echo = on;
}
