// SPDX-License-Identifier: GPL-3.0-or-later
// Starting another program, as "open" does on the desktop: a child process
// with an argument vector and a working directory, never through a shell,
// so no text given to it can change what runs.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts `program` (looked up in PATH when it has no "/") with `arguments`
// in directory `dir`, its standard streams on /dev/null so that it cannot
// draw over the console. Does not wait for it. False when it could not be
// started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& dir);

// True when `path` is a regular file the user may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace platform
