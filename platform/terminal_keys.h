// Turns the bytes a terminal sends for keys into key events: terminfo's key
// strings, the xterm forms with modifiers, CSI-u, Alt as an Esc prefix, and
// UTF-8 characters. Pure code, no terminal needed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct TerminalKeyEvent {
  enum Kind { kNone, kKeyDown, kCharacter } kind = kNone;
  int vk = 0;            // for kKeyDown: a VirtualKey, a letter or a digit
  unsigned char ch = 0;  // for kCharacter: CP1252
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
// sequences are used up and give kNone.
size_t DecodeTerminalKey(const unsigned char* buf, size_t n, bool final,
                         const std::vector<TerminalKeyString>& strings, TerminalKeyEvent& out);

}  // namespace platform
