// The text to print, read one byte at a time in CP1252 whatever its
// encoding on disk (a UTF-8 file is converted as it is read).
#pragma once

#include <string>

// Opens the text: a regular file, or "-" for standard input; a pipe is
// read to its end at once (into an unnamed temporary file), so that it can
// be scanned for its encoding and read again for every copy. False when it
// cannot be opened or read; InputOpenFault says why.
bool OpenInputFile(const std::string& path);

enum class InputFault {
  kNone,
  kNotFound,   // missing, or a directory
  kNotText,    // a device, a socket: nothing a text can be read from
  kNoWriter,   // a named pipe that nobody writes into
  kTerminal,   // standard input is the terminal the dialogue runs in
  kReadError,  // the bytes could not be read
};
InputFault InputOpenFault();
// True when the text came through a pipe or standard input: it has no
// folder or name of its own.
bool InputIsStream();
// The next byte, or -1 at the end of the text or on a read error.
int ReadInputByte();
// True when the last -1 came from a read error rather than the end.
bool InputFileFailed();
bool ReopenInputFile();
void CloseInputFile();
