// SPDX-License-Identifier: GPL-3.0-or-later
// The fallback voice over libespeak-ng: the text synthesised into memory,
// then played whole on the tone output, which needs none of the program's
// own sound data.
#include "platform/fallback_voice.h"

#include <espeak-ng/speak_lib.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace platform {
namespace {

std::vector<int16_t> g_samples;

int Collect(short* samples, int count, espeak_EVENT*) {
  if (samples && count > 0) g_samples.insert(g_samples.end(), samples, samples + count);
  return 0;
}

}  // namespace

bool SayWithFallbackVoice(const std::string& cp1252) {
  const int rate =
      espeak_Initialize(AUDIO_OUTPUT_RETRIEVAL, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) return false;
  bool said = false;
  if (espeak_SetVoiceByName("pt-br") == EE_OK || espeak_SetVoiceByName("pt") == EE_OK) {
    g_samples.clear();
    espeak_SetSynthCallback(Collect);
    const std::string utf8 = Cp1252ToUtf8(cp1252);
    if (espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     nullptr) == EE_OK &&
        espeak_Synchronize() == EE_OK && !g_samples.empty()) {
      Trace("fallback-voice", cp1252);
      const uint32_t bytes = static_cast<uint32_t>(g_samples.size() * sizeof(int16_t));
      said = ToneOutputPlay(reinterpret_cast<const uint8_t*>(g_samples.data()), bytes,
                            static_cast<uint32_t>(rate), 16, 1, false);
      // The tone output plays on its own; the words must be over before
      // the program goes on to end.
      if (said) {
        std::this_thread::sleep_for(std::chrono::milliseconds(
            200 + static_cast<long long>(g_samples.size()) * 1000 / rate));
      }
      ToneOutputStop();
    }
  }
  espeak_Terminate();
  g_samples.clear();
  return said;
}

}  // namespace platform
