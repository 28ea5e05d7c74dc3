// The text to print, read one byte at a time in CP1252 whatever its
// encoding on disk (a UTF-8 file is converted as it is read).
#pragma once

#include <string>

bool OpenInputFile(const std::string& path);
// The next byte, or -1 at the end of the text or on a read error.
int ReadInputByte();
// True when the last -1 came from a read error rather than the end.
bool InputFileFailed();
bool ReopenInputFile();
// Whether the open file descriptor `fd` is the text being read (the same
// file, through whatever name or link).
bool IsInputFile(int fd);
void CloseInputFile();
