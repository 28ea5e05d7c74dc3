// Stand-in for the speech settings until the speech service lands: reads
// keys without the "@" expansion and starts nothing.
#include "speech/settings.h"

#include "platform/dirs.h"
#include "platform/profile.h"

namespace {
std::string g_messages_directory;
std::string g_letters_directory;
int g_speed = 3;
bool g_key_echo = true;
}  // namespace

std::string ReadSuiteSetting(const std::string& section, const std::string& key) {
  return platform::GetProfileString("AUDIRA.INI", section.empty() ? "AUDIRA" : section, key, "");
}

void SpeechStart(int speed, const std::string& messages_directory) {
  g_speed = speed > 0 ? speed : 3;
  g_messages_directory = messages_directory;
  g_letters_directory = platform::GetProfileString("AUDIRA.INI", "TRADUTOR", "DIRLETRAS",
                                                   platform::DataDirectory() + "/som/letras/");
}

void SpeechStop() {}

const std::string& MessagesDirectory() { return g_messages_directory; }
const std::string& LettersDirectory() { return g_letters_directory; }
int SpeedLevel() { return g_speed; }
bool KeyEcho() { return g_key_echo; }
void SetKeyEcho(bool on) { g_key_echo = on; }
