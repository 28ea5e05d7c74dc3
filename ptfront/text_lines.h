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

bool IsDigit(unsigned char c);
// The letters the front end reads: A-Z, a-z and the accented letters of
// Portuguese and Spanish (À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü, either case).
bool IsLetter(unsigned char c);
bool IsConsonant(unsigned char c);
bool IsVowel(unsigned char c);

// A whole text as a signed decimal integer (blanks around it allowed).
bool ParseInteger(std::string_view text, int& value);

}  // namespace ptfront
