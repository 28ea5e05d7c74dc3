// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a text from a file that only looks like one by its name: a PDF,
// an office document, a program or a picture read as text would be said
// and printed as pages of wrong format commands.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the first bytes of a file (its first 4 KiB are enough) show it to
// be when it is not a text: a few words in UTF-8 ("um documento PDF"), or
// empty for a text. A NUL byte is never part of a text.
std::string_view NotTextKindOfBytes(std::string_view head);
// The same for the regular file at `path`, from its first 4 KiB; empty
// for a text, for a file that cannot be read, and for anything that is
// not a regular file (a pipe is not read here: its bytes would be lost).
std::string_view NotTextKind(const std::string& path);

}  // namespace platform
