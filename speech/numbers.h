// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers, dates and times read from recorded words: a number becomes
// Portuguese words by fixed tables, and the words' sound files are joined
// into one sound.
#pragma once

#include <string>

// 0 to 10^15 - 1 in words ("mil duzentos e trinta e quatro"); empty
// outside that range. The words are the names of their recordings, in
// CP1252 without accents except those of "milhão", "bilhão" and "trilhão"
// and their plurals.
std::string NumberToWords(long long n);

// Plays the words from their files in the letters directory; with
// `feminine`, a last "um" or "dois" is said "uma" or "duas".
void SpeakNumberWords(const std::string& words, bool feminine);

// The file name (without directory and ".wav") of one number word as
// SpeakNumberWords looks it up.
std::string NumberWordFileName(const std::string& word, bool feminine_last);

// 0 Sunday .. 6 Saturday.
int WeekdayOf(int day, int month, int year);

void SpeakDate(int day, int month, int year);
void SpeakTime(int hour, int minute);
void SpeakCurrentDate();
void SpeakCurrentTime();
