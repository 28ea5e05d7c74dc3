// SPDX-License-Identifier: GPL-3.0-or-later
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
// What stands in CP1252 for a character it lacks but can show by look
// (ligatures, minus and dashes, arrows, comparison signs, bullets, spaces;
// never a "<", which would begin a format command in a text to print);
// an empty text for a character that shows nothing (a zero-width space).
// False when CP1252 has nothing like it.
bool Cp1252LookAlike(char32_t cp, std::string_view& stand_in);

// The detection rule for files: valid UTF-8 with at least one multi-byte
// sequence is UTF-8; anything else is CP1252. A UTF-8 byte-order mark counts
// as a multi-byte sequence.
bool IsUtf8Text(std::string_view bytes);

// A file's bytes as CP1252. They are UTF-8 when their well-formed multi-byte
// sequences outnumber the bytes that begin none (so a few stray CP1252
// bytes do not turn a UTF-8 text into CP1252): each stray byte is then its
// CP1252 character, a character CP1252 lacks its look-alike or "?", and a
// leading byte-order mark is dropped. Otherwise they are CP1252 as they are.
std::string DecodeText(std::string_view bytes);

// Reads a whole file into `bytes`; false when it cannot be opened or read,
// or when it is a directory.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// "a".."z" made capitals, "A".."Z" small letters; every other byte stays.
unsigned char AsciiUpper(unsigned char c);
unsigned char AsciiLower(unsigned char c);
// The capital of a CP1252 letter, accented ones too (the small letters
// 224..254 but for the division sign, and the three small ones of 0x9A..0x9E
// and 0xFF that have capitals above 0x80); every other byte stays.
unsigned char Cp1252Upper(unsigned char c);
// The small letter of a CP1252 capital, the reverse of Cp1252Upper.
unsigned char Cp1252Lower(unsigned char c);
// Whole texts through Cp1252Upper and Cp1252Lower.
std::string Cp1252UpperText(std::string_view text);
std::string Cp1252LowerText(std::string_view text);

// Classes of CP1252 bytes. The program has several notions of a letter,
// each where a rule of its own needs it; the name says which set it is.
bool IsAsciiDigit(unsigned char c);      // 0-9
bool IsAsciiLetter(unsigned char c);     // A-Z, a-z
bool IsAsciiVowel(unsigned char c);      // a e i o u, either case
bool IsAsciiConsonant(unsigned char c);  // the other ASCII letters, h w y too
// An ASCII letter or any byte from 128, whatever it is: how the speech
// service and the line editor take the letters of a word.
bool IsAsciiLetterOrHigh(unsigned char c);
// Every letter CP1252 has: the ASCII ones, 0xC0-0xFF but the multiplication
// and division signs, and Š Œ Ž š œ ž Ÿ.
bool IsCp1252Letter(unsigned char c);
// The ASCII letters and the accented letters of Portuguese writing, with ñ:
// à á â ã ç é ê í ñ ó ô õ ú, either case.
bool IsPortugueseLetter(unsigned char c);
// IsPortugueseLetter and ì ù ü, either case: the letters that the MBROLA
// voice's front end reads, as vowels (with their accents) and consonants
// (the ASCII ones, ç and ñ).
bool IsPortugueseOrSpanishLetter(unsigned char c);
bool IsPortugueseOrSpanishVowel(unsigned char c);
bool IsPortugueseOrSpanishConsonant(unsigned char c);

// `text` without the characters of `blanks` at either end.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " ");

// The decimal integers of settings, answers and commands: an optional sign,
// then digits. Each caller picks the rest of its rules.
struct IntegerRules {
  bool leading_blanks = false;  // blanks before the sign are passed over
  bool hexadecimal = false;     // "$" or "0x" after the sign begins hex digits
  // Too many digits give the int nearest the number; without this, reading
  // stops before the digit that would leave the range of int.
  bool saturate = false;
};
struct ParsedInteger {
  int value = 0;       // what the digits read make, with the sign; 0 for none
  bool whole = false;  // at least one digit, and nothing left after them
};
ParsedInteger ParseInteger(std::string_view text, IntegerRules rules = {});

// The first `chars` characters of CP1252 `cp1252` as UTF-8 of at most
// `octets` bytes, cut between characters.
std::string Utf8Prefix(std::string_view cp1252, size_t chars, size_t octets);

}  // namespace platform
