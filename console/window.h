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

// Posts a message to the console from any thread; it is dispatched by the
// next PumpMessages on the UI thread. Numbers in use: 0x3BD the sound
// device's buffer-done notice, 1123 and 2980 the speech wake-ups, 2981 an
// engine's notices (sound made, text done) for its adapter.
constexpr unsigned kMsgWaveDone = 0x3BD;
constexpr unsigned kMsgSpeechWake = 1123;
constexpr unsigned kMsgEngineWake = 2980;
constexpr unsigned kMsgEngineNotice = 2981;
void PostConsoleMessage(unsigned message, uintptr_t first, uintptr_t second);
using WaveDoneHandler = void (*)(uintptr_t device, uintptr_t header);
void SetWaveDoneHandler(WaveDoneHandler handler);
// The handler of one other message number (null removes it); a message
// without a handler only wakes a wait.
using MessageHandler = void (*)(uintptr_t first, uintptr_t second);
void SetMessageHandler(unsigned message, MessageHandler handler);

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
