// SPDX-License-Identifier: GPL-3.0-or-later
// The console window and its keyboard queue: opening and closing, keys as
// one- and two-byte codes, waiting, pumping messages and pausing, messages
// posted from other threads, the clipboard, date and time.
#pragma once

#include <cstdint>
#include <string>

void ConsoleOpen();
bool KeyAvailable();
uint8_t WaitKey();
void PumpMessages();
void PauseMs(int milliseconds);
// Sleeps until something happens: a key, a window event or a posted message.
void WaitMessage();
[[noreturn]] void AbortProgram();
[[noreturn]] void ConsoleClose(int exit_status = 0);
void SetConsoleTitle(const std::string& cp1252);

// The messages that other threads post to the console, to be handled on the
// UI thread by the next PumpMessages.
enum class ConsoleMessage : unsigned {
  // The sound device finished a buffer: first the device, second the
  // buffer's header, for the WaveDoneHandler.
  kWaveDone = 0x3BD,
  // The speech service's wake-up (SilenceSpeech): it only ends a wait.
  kSpeechWake = 1123,
  // An outside engine's wake-up (text done, sound played): it only ends a
  // wait.
  kEngineWake = 2980,
  // An outside engine's notice for its own adapter's handler (espeak-ng's
  // sound ready for the player, a buffer of it played).
  kEngineNotice = 2981,
};
void PostConsoleMessage(ConsoleMessage message, uintptr_t first, uintptr_t second);
using WaveDoneHandler = void (*)(uintptr_t device, uintptr_t header);
void SetWaveDoneHandler(WaveDoneHandler handler);
// The handler of one other message number (null removes it); a message
// without a handler only wakes a wait.
using MessageHandler = void (*)(uintptr_t first, uintptr_t second);
void SetMessageHandler(ConsoleMessage message, MessageHandler handler);

void CopyToClipboard(const std::string& cp1252);
// At most size - 1 characters; empty when the clipboard holds no text.
void PasteFromClipboard(char* buffer, size_t size);

struct DateNow {
  int year, month, day, weekday;  // weekday 0 = Sunday
};
struct TimeNow {
  int hour, minute, second, hundredths;
};
DateNow CurrentDate();
TimeNow CurrentTime();

// The backend's reports, also the way tests type keys into the queue.
void ConsoleKeyDown(int vk, unsigned mods);
void ConsoleKeyUp(int vk, unsigned mods);
void ConsoleCharacter(uint8_t byte, unsigned mods);

// The queue itself, for the Braille entry and for tests.
int KeyQueueCount();
// The modifiers (platform::KeyMods) held when the byte that WaitKey returned
// last was typed, for keys whose meaning changes with Shift or Alt held.
unsigned LastKeyMods();
bool QueueKeyBytes(const uint8_t* bytes, int count);
// Takes every Esc (and Ctrl+C, which a terminal gives as a character) out
// of the queue, after handling the messages waiting, and leaves the other
// keys in their order: a long wait that Esc ends must not eat what was
// typed ahead. True when there was one.
bool TakeStopKey();
// Called by WaitKey when the queue is empty, before it waits: tests type
// their next key from it, as a user types while the program waits.
using KeyWaitHook = void (*)();
void SetKeyWaitHook(KeyWaitHook hook);

// A failure the user must know about, for standard error as well as the
// screen when the console is a terminal: there the screen is gone once the
// program ends. When standard error is that terminal the line waits until
// the terminal has been given back, so that it does not write across the
// screen. Other consoles write nothing here.
void ReportOnStandardError(const std::string& cp1252);

// Receives what the console itself must tell the user (a terminal too small
// for the screen), from inside WaitKey, before and while it waits; the
// handler may speak and wait for the speech to end.
using ConsoleNoticeHandler = void (*)(const std::string& cp1252);
void SetConsoleNoticeHandler(ConsoleNoticeHandler handler);

// Called by every way out of the program; restores the terminal or window.
void ConsoleAtExit();
