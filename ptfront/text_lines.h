// SPDX-License-Identifier: GPL-3.0-or-later
// The front end's data files as lines of CP1252 text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ptfront {

// The file's lines (UTF-8 files are converted, line ends of either kind cut
// off); false when the file cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Leading and trailing blanks and control characters removed.
std::string_view Trim(std::string_view text);

// A whole text as a signed decimal integer (blanks around it allowed).
bool ParseInteger(std::string_view text, int& value);

}  // namespace ptfront
