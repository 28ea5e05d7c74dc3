// Text at the edges: the program works in code page 1252 inside and meets
// Linux (terminal, window, clipboard, file names, files) in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every CP1252 byte as UTF-8; the five undefined bytes map to their C1
// code points so that a round trip keeps them.
std::string Cp1252ToUtf8(std::string_view text);
// The same, appended to `out`.
void AppendCp1252AsUtf8(std::string& out, std::string_view text);

// Every code point CP1252 holds as its byte; anything else (and every
// malformed sequence) becomes "?".
std::string Utf8ToCp1252(std::string_view text);

// The CP1252 byte of one code point, or '?' when CP1252 lacks it.
unsigned char CodePointToCp1252(char32_t cp);
char32_t Cp1252ToCodePoint(unsigned char byte);

// The detection rule for files: valid UTF-8 with at least one multi-byte
// sequence is UTF-8; anything else is CP1252. A UTF-8 byte-order mark counts
// as a multi-byte sequence.
bool IsUtf8Text(std::string_view bytes);

// A file's bytes as CP1252, by the detection rule; a leading byte-order mark
// is dropped.
std::string DecodeText(std::string_view bytes);

// Reads a whole file into `bytes`; false when it cannot be opened or read,
// or when it is a directory.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
