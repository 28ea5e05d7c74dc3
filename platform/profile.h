// SPDX-License-Identifier: GPL-3.0-or-later
// Private-profile files (AUDIRA.INI) with the semantics the program relies
// on: case-insensitive section and key names, trimmed values, defaults for
// missing keys, comments with ";", and atomic replacement on write.
#pragma once

#include <string>

namespace platform {

// A name without a "/" is a bare name: it lives in the system directory.
std::string ResolveProfilePath(const std::string& file);

// The value of `key` in `section`, trimmed (one pair of enclosing quotes is
// removed), at most capacity - 1 characters; `def` when the file, the section
// or the key is missing; the empty text when the key is present and empty.
// Texts are CP1252 whatever the file's encoding.
std::string GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& def, size_t capacity = 256);

// The integer at the start of the value (optional sign, decimal digits);
// `def` when the key is missing, 0 when it holds no digits.
int GetProfileInt(const std::string& file, const std::string& section, const std::string& key,
                  int def);

// Sets `key` in `section`, keeping every other line of the file as it was;
// a missing key is added at the end of its section, a missing section at the
// end of the file, a missing file is created. The file is replaced
// atomically. False when it cannot be written (a read-only file included).
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace platform
