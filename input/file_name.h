// SPDX-License-Identifier: GPL-3.0-or-later
// File-name input: the name is typed with the line editor, or picked from a
// spoken, scrollable list of the matching files drawn below the prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads a file name at the cursor, with a list of list_height rows when the
// user ends the input with a key other than Enter or types a "*". Empty
// when the user gave up.
std::string ReadFileName(int list_height);

// The name to open for an answer of ReadFileName: a name picked from the
// list keeps the bytes it has on disk (which need not be UTF-8); a typed one
// is the answer in UTF-8.
std::string FileNameOnDisk(const std::string& answer);

// Lists the regular files matching `mask` (a directory part and a name
// part, the name part taken as a beginning) in the screen area from column
// left, row top to column right, row bottom, and returns the chosen name,
// "@TAB@" when the user pressed Tab, or empty. The screen area, the colours,
// the cursor and the current directory are restored afterwards.
std::string ChooseFile(int left, int top, int right, int bottom, const std::string& mask);

// The key by which the list is sorted: letters made capital, accented
// letters folded to their base letter.
std::string FileSortKey(std::string_view name);

// Whether `name` matches the wildcard pattern ("*" any run, "?" any one
// character, letters compared regardless of case); a pattern whose last
// "." is followed only by "*" also matches names without an extension.
bool MatchesFilePattern(std::string_view name, std::string_view pattern);
