// SPDX-License-Identifier: GPL-3.0-or-later
// Braille chords: the dots pressed since the chord began are gathered, and
// the cell is read when the last key of the chord is released. In mode 2
// the capital sign and the number sign of Portuguese Braille change the
// letters that follow, until a chord with the space bar or another key
// resets them.
#include "console/braille.h"

#include <array>
#include <cstdint>

#include "console/console_internal.h"
#include "console/window.h"
#include "platform/sound.h"

namespace {

// The character of each cell, indexed by the sum of its dot bits (dot 1 is
// bit 1 ... dot 6 is bit 32), in CP1252.
constexpr std::array<uint8_t, 64> kCells = {
    ' ',  'a',  ',',  'b',  '\'', 'k', ';', 'l',  '^',  'c',  'i',  'f',  0xED, 'm', 's',  'p',
    '~',  'e',  ':',  'h',  '*',  'o', '!', 'r',  0xAC, 'd',  'j',  'g',  0xE3, 'n', 't',  'q',
    0xFD, 0xE2, '?',  0xEA, '-',  'u', '"', 'v',  '{',  0xEE, 0xF5, 0xE0, 0xF3, 'x', 0xE8, 0xE7,
    '$',  0xFB, 0xFF, 0xFC, '}',  'z', '=', 0xE1, '_',  0xF4, 'w',  0xEF, '#',  'y', 0xFA, 0xE9};

constexpr uint8_t kSpaceBit = 64;
constexpr uint8_t kCapitalSign = '{';
constexpr uint8_t kNumberSign = '#';
constexpr uint8_t kNoCharacter = 254;

int g_mode = 0;
uint8_t g_accumulated = 0, g_down = 0;
bool g_capital = false, g_caps_lock = false, g_number = false;

uint8_t DotBit(int vk) {
  switch (vk) {
    case 'F':
      return 1;
    case 'D':
      return 2;
    case 'S':
      return 4;
    case 'J':
      return 8;
    case 'K':
      return 16;
    case 'L':
      return 32;
    case platform::kVkSpace:
      return kSpaceBit;
    default:
      return 0;
  }
}

void Reset() {
  g_capital = g_caps_lock = g_number = false;
}

// The signs of mode 2 applied to the character of a chord without the space
// bar; kNoCharacter when the chord was a sign.
uint8_t ModeTwo(uint8_t ch) {
  if (g_number) {
    if (ch == '\'') ch = '.';
    if (ch >= 'a' && ch <= 'i') ch = static_cast<uint8_t>('1' + (ch - 'a'));
    if (ch == 'j') ch = '0';
    if (ch == '~') g_number = false;
  }
  if ((g_capital || g_caps_lock) && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
  if (ch == kNumberSign) {
    g_number = true;
    return kNoCharacter;
  }
  if (ch == kCapitalSign) {
    if (g_capital) g_caps_lock = true;
    g_capital = true;
    return kNoCharacter;
  }
  g_capital = false;
  return ch;
}

void ToneFor(int frequency) {
  platform::StartTone(frequency);
  PauseMs(200);
  platform::StopTone();
}

// Queues the character of a finished chord (its dot bits, kSpaceBit with
// the space bar) as `mode` reads it.
void TypeChord(uint8_t c, int mode) {
  uint8_t ch;
  if (c < kSpaceBit) {
    ch = kCells[c];
    if (mode == 2) ch = ModeTwo(ch);
  } else {
    Reset();
    ch = c == kSpaceBit ? ' ' : static_cast<uint8_t>(kCells[c - kSpaceBit] & 31);
    // Dots 1 2 4 6 with the space bar give byte 0, which the queue reads as
    // the start of a two-byte key: it would swallow the next key typed.
    if (ch == 0) ch = kNoCharacter;
  }
  if (ch != kNoCharacter) QueueKeyBytes(&ch, 1);
}

}  // namespace

int BrailleMode() {
  return g_mode;
}

bool SetBrailleMode(int mode) {
  if (mode > 2) mode = 1;
  if (mode < 0) mode = 0;
  if (mode == 0) {
    g_accumulated = g_down = 0;
    Reset();
    if (g_mode != 0) {
      ConsoleSetKeyReleases(false);
      ToneFor(100);
    }
    g_mode = 0;
    return true;
  }
  if (!ConsoleSetKeyReleases(true)) return false;
  ToneFor(800);
  ToneFor(mode == 1 ? 1600 : 400);
  g_mode = mode;
  return true;
}

bool BrailleKeyDown(int vk) {
  const uint8_t bit = DotBit(vk);
  if (bit == 0) return false;
  g_accumulated |= bit;
  g_down |= bit;
  return true;
}

bool BrailleKeyUp(int vk, unsigned mods) {
  const bool letter = vk >= 'A' && vk <= 'Z';
  if ((mods & platform::kModCtrl) || !(letter || vk == platform::kVkSpace)) {
    Reset();
    return false;
  }
  g_down &= static_cast<uint8_t>(~DotBit(vk));
  // A letter without a dot released while no chord is pending was only a
  // letter the mode keeps from typing; it makes no character.
  if (g_down != 0 || g_accumulated == 0) return true;
  const uint8_t c = g_accumulated;
  g_accumulated = 0;
  TypeChord(c, g_mode);
  return true;
}

void BrailleCellTyped(int dots, bool with_space) {
  TypeChord(static_cast<uint8_t>((dots & 0x3F) | (with_space ? kSpaceBit : 0)),
            g_mode != 0 ? g_mode : 2);
}
