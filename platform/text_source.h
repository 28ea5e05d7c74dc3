// SPDX-License-Identifier: GPL-3.0-or-later
// The text to print as the system gives it: a regular file, or a pipe read
// once into an unnamed temporary file so that it can be read again from
// its start; anything else is refused with its reason.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace platform {

enum class TextSourceFault {
  kNone,
  kNotFound,   // missing
  kDirectory,  // a folder
  kLinkLoop,   // links that lead round to themselves
  kNoInput,    // standard input is closed
  kNotText,    // a device, a socket: nothing a text can be read from
  kNoWriter,   // a named pipe that nobody writes into
  kTerminal,   // standard input is the terminal the program talks through
  kReadError,  // the bytes could not be read
  kTooLarge,   // a pipe gave more than the limit
  kStopped,    // the reading of a pipe was stopped by its watcher
};

// How a pipe is read: at most `limit` bytes, and `watch` called every tenth
// of a second or so with the bytes read so far (also while the writer is
// silent); when it gives false the reading stops.
struct StreamReading {
  uint64_t limit = UINT64_MAX;
  std::function<bool(uint64_t bytes)> watch;
};

// Notes at start-up, before anything else opens a file, whether standard
// input is open; a closed one is taken by /dev/null, so that no file opened
// later becomes the program's standard input by chance.
void NoteStandardInput();

// Opens `path` ("-" for standard input) for reading bytes. A regular file
// is opened as it is; standard input, a pipe the program holds (a process
// substitution's /dev/fd/N) and a named pipe whose writer begins within a
// few seconds are read to their end first, and `copied` is set. Null, with
// `fault` set, when there is nothing to read a text from.
FILE* OpenTextSource(const std::string& path, const StreamReading& reading, TextSourceFault& fault,
                     bool& copied);

}  // namespace platform
