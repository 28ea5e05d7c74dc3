// SPDX-License-Identifier: GPL-3.0-or-later
// The whole front end in one call: text to MBROLA phoneme lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ptfront {

// Normalise, Tokenise, AssignProsody, ToPhonemes and TimePhonemes, in order.
std::vector<std::string> TextToPhonemeLines(std::string_view text, double duration_factor,
                                            double pitch_factor);

}  // namespace ptfront
