// SPDX-License-Identifier: GPL-3.0-or-later
// The codes of the console's key queue, as WaitKey returns them: a
// character is one byte; a function, cursor or Alt key is two bytes, 0 and
// then one of the codes below. Every key loop of the program reads these
// names, and the console's own key table is built from them.
#pragma once

#include <cstdint>

#include "platform/console_backend.h"

// One-byte keys. Ctrl turns Enter into 10 and Backspace into 127.
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyCtrlEnter = 10;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyCtrlBackspace = 127;

// A letter (or one of @ [ \ ] ^ _) typed with Ctrl held arrives as its
// control character: Ctrl+A is 1, Ctrl+Z 26, Ctrl+\ 28.
constexpr uint8_t CtrlKey(char key) {
  return static_cast<uint8_t>(key & 0x1F);
}

// The console's own keys, taken wherever the program waits and never
// queued: Ctrl+E steps through the Braille entry modes. (Ctrl+Alt+F11 and
// Ctrl+Alt+F12 do the same where the desktop passes them on.)
constexpr uint8_t kKeyBrailleStep = CtrlKey('E');

// Second bytes of the two-byte codes. F1..F10 are 59..68, F11 69, F12 70;
// with Ctrl, 94..105.
constexpr uint8_t FunctionKeyCode(int n) {
  return static_cast<uint8_t>(58 + n);
}
constexpr uint8_t CtrlFunctionKeyCode(int n) {
  return static_cast<uint8_t>(93 + n);
}
constexpr uint8_t kCodeHome = 71;
constexpr uint8_t kCodeUp = 72;
constexpr uint8_t kCodePageUp = 73;
constexpr uint8_t kCodeLeft = 75;
constexpr uint8_t kCodeRight = 77;
constexpr uint8_t kCodeEnd = 79;
constexpr uint8_t kCodeDown = 80;
constexpr uint8_t kCodePageDown = 81;
constexpr uint8_t kCodeInsert = 82;
constexpr uint8_t kCodeDelete = 83;  // with or without Ctrl
constexpr uint8_t kCodeCtrlUp = 113;
constexpr uint8_t kCodeCtrlDown = 114;
constexpr uint8_t kCodeCtrlLeft = 115;
constexpr uint8_t kCodeCtrlRight = 116;
constexpr uint8_t kCodeCtrlEnd = 117;
constexpr uint8_t kCodeCtrlPageDown = 118;
constexpr uint8_t kCodeCtrlHome = 119;
constexpr uint8_t kCodeCtrlPageUp = 132;
// A cursor-routing key of the Braille display; DisplayRoutedCell says
// which cell.
constexpr uint8_t kCodeDisplayRoute = 240;
constexpr uint8_t kCodeShiftInsert = 254;
constexpr uint8_t kCodeCtrlInsert = 255;

// Alt with a letter or a digit: the letters' codes follow the keyboard's
// rows (Q 16 .. P 25, A 30 .. L 38, Z 44 .. M 50), the digits 1..9 are
// 120..128 and 0 is 129.
constexpr uint8_t kAltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t AltLetterCode(char capital) {
  return kAltLetterCodes[capital - 'A'];
}
constexpr uint8_t AltDigitCode(char digit) {
  return digit == '0' ? 129 : static_cast<uint8_t>(119 + (digit - '0'));
}

// The modifiers held with a key, as LastKeyMods reports them.
using KeyMods = platform::KeyMods;
constexpr KeyMods kModShift = platform::kModShift;
constexpr KeyMods kModCtrl = platform::kModCtrl;
constexpr KeyMods kModAlt = platform::kModAlt;
