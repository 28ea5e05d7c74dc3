// SPDX-License-Identifier: GPL-3.0-or-later
// The order of the front end's steps, in one place.
#include "ptfront/front_end.h"

#include "ptfront/normalise.h"
#include "ptfront/pronounce.h"
#include "ptfront/prosody.h"

namespace ptfront {

std::vector<std::string> TextToPhonemeLines(std::string_view text, double duration_factor,
                                            double pitch_factor) {
  const std::string normal = Normalise(text);
  return TimePhonemes(ToPhonemes(AssignProsody(Tokenise(normal))), duration_factor, pitch_factor);
}

}  // namespace ptfront
