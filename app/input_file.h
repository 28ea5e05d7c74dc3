// SPDX-License-Identifier: GPL-3.0-or-later
// The text to print, read one byte at a time in CP1252 whatever its
// encoding on disk (a UTF-8 file is converted as it is read).
#pragma once

#include <string>

#include "platform/text_source.h"

// Opens the text: a regular file, or "-" for standard input; a pipe is
// read to its end at once, so that it can be scanned for its encoding and
// read again for every copy. False when it cannot be opened or read to its
// end; InputOpenFault says why.
bool OpenInputFile(const std::string& path);
using InputFault = platform::TextSourceFault;
InputFault InputOpenFault();
// The most a pipe may give, in megabytes: LIMITEENTRADA of section FOLIANTE
// (256 by default). A pipe is read whole when the text is opened; while it
// is read the user hears how much has come, and Esc or Ctrl+C stops it.
int InputStreamLimitMb();
// True when the text came through a pipe or standard input: it has no
// folder or name of its own.
bool InputIsStream();
// Said once after the text is opened: how many bytes of a UTF-8 text were
// not UTF-8 (read as CP1252; the line of the first), and how many
// characters CP1252 cannot print even by a look-alike (they print as "?";
// the first of them and its line). Nothing when there were none.
void SayTextFindings();
// The next byte, or -1 at the end of the text or on a read error.
int ReadInputByte();
// True when the last -1 came from a read error rather than the end.
bool InputFileFailed();
bool ReopenInputFile();
// Whether `path` leads to the text being read (the same file, through
// whatever name or link).
bool IsInputPath(const std::string& path);
void CloseInputFile();
