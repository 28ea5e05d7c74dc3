// SPDX-License-Identifier: GPL-3.0-or-later
// A voice for when the program's own cannot start: the words of a start-up
// failure said by the espeak-ng library on the tone output, so that a user
// who cannot see the screen still learns what went wrong.
#pragma once

#include <string>

namespace platform {

// Says `cp1252` in Brazilian Portuguese and returns when it has been heard;
// false when espeak-ng or its voice data cannot be had (nothing is said).
bool SayWithFallbackVoice(const std::string& cp1252);

}  // namespace platform
