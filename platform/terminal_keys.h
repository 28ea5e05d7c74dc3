// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the bytes a terminal sends for keys into key events: terminfo's key
// strings, the xterm forms with modifiers, CSI-u, Alt as an Esc prefix, and
// UTF-8 characters, and the progressive keyboard reports (CSI u with
// sub-parameters and event types) that give key releases. Pure code, no
// terminal needed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct TerminalKeyEvent {
  enum Kind { kNone, kKeyDown, kCharacter, kKeyUp } kind = kNone;
  int vk = 0;            // for kKeyDown and kKeyUp: a VirtualKey, a letter, a digit or 0
  unsigned char ch = 0;  // for kCharacter: CP1252; for kKeyDown: what it types, or 0
  unsigned mods = 0;     // KeyMods
};

// A terminfo key string and the key it stands for.
struct TerminalKeyString {
  std::string bytes;
  int vk;
  unsigned mods;
};

// Decodes the first key in buf[0..n). Returns the bytes used (0 when the
// bytes so far may be the start of a longer sequence and `final` is false:
// wait for more). With `final`, a lone Esc is the Esc key. Unknown
// sequences are used up and give kNone. With `all_keys` (the terminal
// reports every key as a code, with its releases) a text key's CSI u gives a
// key-down that also types its character.
size_t DecodeTerminalKey(const unsigned char* buf, size_t n, bool final,
                         const std::vector<TerminalKeyString>& strings, TerminalKeyEvent& out,
                         bool all_keys = false);

// What came back from asking the terminal whether it reports key releases:
// its flags reply ("ESC [ ? flags u") before the device attributes reply
// ("ESC [ ? ... c") says yes, the attributes alone say no. Every other byte
// is a key the user typed meanwhile and is kept in `keys`, in order.
struct KeyReportAnswer {
  enum State { kUndecided, kSupported, kUnsupported } state = kUndecided;
  std::vector<unsigned char> keys;
};
KeyReportAnswer ReadKeyReportAnswer(const unsigned char* buf, size_t n);

}  // namespace platform
