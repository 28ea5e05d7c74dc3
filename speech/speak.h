// SPDX-License-Identifier: GPL-3.0-or-later
// Speaking: texts, characters, recorded messages, beep and click, and the
// waits that let a key cut any speech.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Speaks through the outside engine when one is active; otherwise numbers
// from recorded words, runs of words by the built-in synthesiser, and other
// characters by their recorded sounds and pauses. A waiting key stops it at
// the next piece and stays queued. After the outside engine was lost, the
// first SpeakText says so before its text.
void SpeakText(std::string_view text);
// The character's recorded sound; with an outside voice that says the
// recordings (EngineSaysRecordings), its name said by that voice.
void SpeakChar(uint8_t c);
// SpeakChar for each character, stopping at a waiting key; with an outside
// voice that says the recordings, the names as one text.
void SpellText(std::string_view text);
// The recording of a message key: "_" keys from the letters directory,
// others from the messages directory. A missing file is silent. With an
// outside voice that says the recordings, a "_" key whose words are known
// (letters, number words, the line editor's words) is said by that voice.
void PlayRecordedMessage(std::string_view key);
// An outside voice is active and says what the built-in voice takes from
// recordings: key echo, spelled letters, numbers, dates and times. Off when
// [SERVFALA] SONSGRAVADOS=S keeps the recordings.
bool EngineSaysRecordings();
bool RecordedMessageExists(std::string_view key);
// The file PlayRecordedMessage plays for `key`; empty when there is none.
std::string RecordedMessagePath(std::string_view key);
void WriteAndSpeak(std::string_view text);
void WriteLineAndSpeak(std::string_view text);
void WriteAndSpeakNumber(long long n);
// WaitKey, cut the speech still going on, then the key's sound.
uint8_t ReadKeyAndSpeak();
// The warning tone, heard whole. The keys waiting stay: a key that could
// not be done (or a confirmation) is answered by the beep, and what was
// typed after that key is the user's next intent.
void SoundBeep();
// The warning tone for a failure the program met on its own: the keys typed
// before it are thrown away first, so that none is taken as an answer to
// what follows; keys that arrive during the tone stay.
void SoundAlarm();
void SoundClick();
// True while sound or engine speech goes on; a waiting key cuts it and gives
// false. It says nothing: an outside engine found lost is only noted (and
// given up), for the next SpeakText to say.
bool SpeechBusy();
// Waits for text handed to the outside engine.
void WaitSpeechEnd();
// Cuts all sound and speech at once and wakes any wait for a message.
void SilenceSpeech();
// Plays a WAVE image and waits until it has been played or cut.
void PlayImageAndWait(const uint8_t* image);
// Names the punctuation at the front of `text` and pauses after it when a
// blank follows.
void PunctuationPause(std::string_view text);
// Pauses in steps of 50 ms; a waiting key makes the steps empty.
void InterruptiblePause(int milliseconds);
// The sound file of a character, in the synthesiser's letters directory.
std::string CharSoundPath(uint8_t c);
