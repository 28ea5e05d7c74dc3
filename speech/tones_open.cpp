// Dialling tones and opening targets, as far as they go before the sound
// player and the program starter exist: the tones are noted in the trace
// with their pauses kept (the tone files are not played yet), and
// OpenTarget notes the text in the trace without starting anything.
#include "speech/tones_open.h"

#include <cctype>
#include <string>

#include "console/window.h"
#include "platform/trace.h"
#include "speech/speak.h"

void PlayDtmfTones(std::string_view text) {
  for (const char raw : text) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    if ((c >= '0' && c <= '9') || c == '#' || c == '*') {
      platform::Trace("tone", std::string(1, c == '*' ? 'X' : c));
      while (SpeechBusy()) WaitMessage();
      PauseMs(100);
    } else if (c == ',') {
      PauseMs(1000);
    }
  }
}

void OpenTarget(std::string_view text) {
  while (SpeechBusy()) WaitMessage();
  platform::Trace("open", text.substr(0, 255));
}
