// SPDX-License-Identifier: GPL-3.0-or-later
// Key decoding for the terminal backend.
#include "platform/terminal_keys.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/console_backend.h"
#include "platform/text.h"

namespace platform {
namespace {

// xterm encodes modifiers as 1 + (Shift 1, Alt 2, Ctrl 4).
unsigned ModsFromParam(int m) {
  if (m < 2) return 0;
  const int bits = m - 1;
  unsigned mods = 0;
  if (bits & 1) mods |= kModShift;
  if (bits & 2) mods |= kModAlt;
  if (bits & 4) mods |= kModCtrl;
  return mods;
}

int VkOfFinal(unsigned char f) {
  switch (f) {
    case 'A':
      return kVkUp;
    case 'B':
      return kVkDown;
    case 'C':
      return kVkRight;
    case 'D':
      return kVkLeft;
    case 'H':
      return kVkHome;
    case 'F':
      return kVkEnd;
    case 'P':
      return kVkF1;
    case 'Q':
      return kVkF1 + 1;
    case 'R':
      return kVkF1 + 2;
    case 'S':
      return kVkF1 + 3;
    default:
      return 0;
  }
}

int VkOfTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return kVkHome;
    case 2:
      return kVkInsert;
    case 3:
      return kVkDelete;
    case 4:
    case 8:
      return kVkEnd;
    case 5:
      return kVkPrior;
    case 6:
      return kVkNext;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kVkF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kVkF1 + 5 + (n - 17);
    case 23:
    case 24:
      return kVkF1 + 10 + (n - 23);
    default:
      return 0;
  }
}

// A key given by its character code (CSI-u and modifyOtherKeys forms).
void CodeKey(int code, unsigned mods, TerminalKeyEvent& out) {
  const unsigned plain = mods & ~kModShift;
  if (code == 13 || code == 8 || code == 127 || code == 9 || code == 27) {
    out.kind = TerminalKeyEvent::kCharacter;
    out.ch = static_cast<unsigned char>(code == 127 ? 8 : code);
    out.mods = mods;
  } else if ((plain & kModAlt) && code < 128 && std::isalnum(code)) {
    out.kind = TerminalKeyEvent::kKeyDown;
    out.vk = std::toupper(code);
    out.mods = mods;
  } else if ((plain & kModCtrl) && code >= '@' && code < 128) {
    out.kind = TerminalKeyEvent::kCharacter;
    out.ch = static_cast<unsigned char>(std::toupper(code) & 0x1F);
    out.mods = mods;
  } else if (code >= 32) {
    out.kind = TerminalKeyEvent::kCharacter;
    out.ch = CodePointToCp1252(static_cast<char32_t>(code));
    out.mods = mods;
  }
}

// The key a progressive report's code stands for, for key-downs and
// key-ups: letters as their capitals, digits, the space bar and the
// editing keys; 0 for the rest.
int VkOfCode(int code) {
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
  switch (code) {
    case ' ':
      return kVkSpace;
    case 13:
      return kVkReturn;
    case 9:
      return kVkTab;
    case 8:
    case 127:
      return kVkBack;
    case 27:
      return kVkEscape;
    default:
      return 0;
  }
}

// Codes from the private-use area at and above this are the keypad, media
// and modifier keys.
constexpr int kFirstPrivateKey = 57344;

// The keypad keys of the private-use area: the code of the character key
// they stand for, or (as a negative) the VirtualKey; 0 for other keys.
int KeypadKey(int code) {
  if (code >= 57399 && code <= 57408) return '0' + (code - 57399);
  static constexpr int kRest[] = {'.',       '/',      '*',      '-',       '+',        13,
                                  '=',       ',',      -kVkLeft, -kVkRight, -kVkUp,     -kVkDown,
                                  -kVkPrior, -kVkNext, -kVkHome, -kVkEnd,   -kVkInsert, -kVkDelete};
  const int i = code - 57409;
  return i >= 0 && i < static_cast<int>(std::size(kRest)) ? kRest[i] : 0;
}

// A progressive report: "code[:shifted[:base]] ; mods[:event] ; text".
// Presses and repeats of a text key give its key-down and what it types;
// Enter, Tab, Backspace and Esc type as they always have; releases give a
// key-up; modifier keys give only their release, as key 0.
void ReportedKey(int code, int shifted, int text, int mod_param, bool release,
                 TerminalKeyEvent& out) {
  const unsigned mods = ModsFromParam(mod_param);
  if (code >= kFirstPrivateKey) {
    if (const int key = KeypadKey(code); key > 0) {
      ReportedKey(key, 0, 0, mod_param, release, out);
    } else if (key < 0) {
      out = {release ? TerminalKeyEvent::kKeyUp : TerminalKeyEvent::kKeyDown, -key, 0, mods};
    } else if (release) {
      out = {TerminalKeyEvent::kKeyUp, 0, 0, mods};
    }
    return;
  }
  const int vk = VkOfCode(code);
  if (release) {
    out = {TerminalKeyEvent::kKeyUp, vk, 0, mods};
    return;
  }
  if (code == 13 || code == 9 || code == 8 || code == 127 || code == 27) {
    CodeKey(code, mods, out);
    return;
  }
  int typed = text ? text : (mods & kModShift) && shifted ? shifted : code;
  // Caps Lock (64) or Shift without a shifted key reported.
  const bool caps = mod_param > 0 && ((mod_param - 1) & 64);
  if (!text && (caps || ((mods & kModShift) && !shifted)) && typed >= 'a' && typed <= 'z')
    typed -= 32;
  TerminalKeyEvent as_char;
  CodeKey(typed, mods, as_char);
  out = {TerminalKeyEvent::kKeyDown, vk,
         as_char.kind == TerminalKeyEvent::kCharacter ? as_char.ch : static_cast<unsigned char>(0),
         mods};
  if (vk == 0 && out.ch == 0) out = {};
}

// ESC O final: the cursor keys, Home, End, F1..F4 and the keypad's Enter.
size_t DecodeSs3(const unsigned char* buf, size_t n, TerminalKeyEvent& out) {
  if (n < 3) return 0;
  if (const int vk = VkOfFinal(buf[2])) {
    out = {TerminalKeyEvent::kKeyDown, vk, 0, 0};
  } else if (buf[2] == 'M') {
    out = {TerminalKeyEvent::kCharacter, 0, 13, 0};
  }
  return 3;
}

// The Linux console sends F1..F5 as ESC [ [ A..E.
size_t DecodeLinuxConsoleKey(const unsigned char* buf, size_t n, TerminalKeyEvent& out) {
  if (n < 4) return 0;
  if (buf[3] >= 'A' && buf[3] <= 'E')
    out = {TerminalKeyEvent::kKeyDown, kVkF1 + (buf[3] - 'A'), 0, 0};
  return 4;
}

// The parameters of a CSI sequence, split by ';', each into sub-parameters
// by ':'. A digit or ':' before any ';' opens the first parameter; past the
// last parameter or sub-parameter the bytes go to the last one.
struct CsiParams {
  static constexpr int kParams = 4, kSubs = 4;
  int values[kParams][kSubs] = {};
  int subs[kParams] = {};
  int count = 0;
  bool private_marker = false;

  void OpenParam() {
    if (count == 0) count = 1;
  }
  void OpenSub() {
    OpenParam();
    if (subs[count - 1] == 0) subs[count - 1] = 1;
  }
  void Digit(unsigned char c) {
    OpenSub();
    int& v = values[count - 1][subs[count - 1] - 1];
    v = v * 10 + (c - '0');
    if (v > 2000000) v = 2000000;
  }
  void NextSub() {
    OpenSub();
    if (subs[count - 1] < kSubs) ++subs[count - 1];
  }
  void NextParam() {
    OpenParam();
    if (count < kParams) ++count;
  }
};

bool IsFinalByte(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// Reads the parameter bytes after ESC [; returns where it stopped: at the
// final byte, at a byte that cannot be in a sequence, or at n when the
// sequence is cut short. Intermediate bytes are passed over.
size_t ReadCsiParams(const unsigned char* buf, size_t n, CsiParams& p) {
  size_t i = 2;
  for (; i < n; ++i) {
    const unsigned char c = buf[i];
    if (c >= '0' && c <= '9') {
      p.Digit(c);
    } else if (c == ':') {
      p.NextSub();
    } else if (c == ';') {
      p.NextParam();
    } else if (c >= '<' && c <= '?') {
      p.private_marker = true;
    } else if (IsFinalByte(c) || c < 0x20 || c > 0x7E) {
      break;
    }
  }
  return i;
}

// The key a complete CSI sequence stands for, by its final byte.
void CsiKey(const CsiParams& p, unsigned char final, bool all_keys, TerminalKeyEvent& out) {
  const int mod_param = p.count >= 2 ? p.values[1][0] : 0;
  const unsigned mods = ModsFromParam(mod_param);
  // Event types: 1 press (the default), 2 repeat, 3 release.
  const bool release = p.count >= 2 && p.values[1][1] == 3;
  const TerminalKeyEvent::Kind down =
      release ? TerminalKeyEvent::kKeyUp : TerminalKeyEvent::kKeyDown;
  const int code = p.values[0][0];
  if (final == '~') {
    if (code == 27 && p.count >= 3) {
      CodeKey(p.values[2][0], mods, out);
    } else if (const int vk = VkOfTilde(code)) {
      out = {down, vk, 0, mods};
    }
  } else if (final == 'u') {
    if (all_keys || release || p.subs[0] > 1 || code >= kFirstPrivateKey) {
      ReportedKey(code, p.values[0][1], p.values[2][0], mod_param, release, out);
    } else {
      CodeKey(code, mods, out);
    }
  } else if (final == 'Z') {
    out = {TerminalKeyEvent::kCharacter, 0, 9, kModShift};
  } else if (const int vk = VkOfFinal(final)) {
    out = {down, vk, 0, mods};
  }
}

// ESC [ params final, or ESC O final. Returns the length, 0 if incomplete.
size_t DecodeEscapeSequence(const unsigned char* buf, size_t n, bool all_keys,
                            TerminalKeyEvent& out) {
  if (n < 2) return 0;
  if (buf[1] == 'O') return DecodeSs3(buf, n, out);
  if (n >= 3 && buf[2] == '[') return DecodeLinuxConsoleKey(buf, n, out);
  CsiParams p;
  const size_t i = ReadCsiParams(buf, n, p);
  if (i == n) return 0;
  if (!IsFinalByte(buf[i])) return i;  // not a sequence after all; drop what came
  // Replies to queries (ESC [ ? ...) are not keys.
  if (!p.private_marker) CsiKey(p, buf[i], all_keys, out);
  return i + 1;
}

// terminfo's own strings: they are what this terminal sends. Returns the
// length of the one that begins buf, 0 if none does.
size_t MatchKeyString(const unsigned char* buf, size_t n,
                      const std::vector<TerminalKeyString>& strings, TerminalKeyEvent& out) {
  for (const TerminalKeyString& k : strings) {
    if (k.bytes.empty() || k.bytes.size() > n) continue;
    if (std::memcmp(buf, k.bytes.data(), k.bytes.size()) == 0) {
      out = {TerminalKeyEvent::kKeyDown, k.vk, 0, k.mods};
      return k.bytes.size();
    }
  }
  return 0;
}

// A key that came after an Esc, as Alt and that key: a letter or digit
// becomes its key-down, a key-down takes Alt, other characters stay as
// they are.
TerminalKeyEvent WithAlt(const TerminalKeyEvent& inner) {
  if (inner.kind == TerminalKeyEvent::kCharacter && inner.ch < 128 && std::isalnum(inner.ch))
    return {TerminalKeyEvent::kKeyDown, std::toupper(inner.ch), 0, kModAlt};
  TerminalKeyEvent out = inner;
  if (inner.kind == TerminalKeyEvent::kKeyDown) out.mods |= kModAlt;
  return out;
}

// Esc and whatever follows it: a terminfo string, a lone Esc, a CSI or SS3
// sequence, or Esc then a key, which is that key with Alt.
size_t DecodeEscape(const unsigned char* buf, size_t n, bool final,
                    const std::vector<TerminalKeyString>& strings, TerminalKeyEvent& out,
                    bool all_keys) {
  if (const size_t used = MatchKeyString(buf, n, strings, out)) return used;
  const TerminalKeyEvent esc = {TerminalKeyEvent::kCharacter, 0, 27, 0};
  if (n == 1) {
    if (!final) return 0;
    out = esc;
    return 1;
  }
  if (buf[1] == '[' || buf[1] == 'O') {
    const size_t used = DecodeEscapeSequence(buf, n, all_keys, out);
    if (used == 0 && final) {
      out = esc;
      return 1;
    }
    return used;
  }
  TerminalKeyEvent inner;
  const size_t used = DecodeTerminalKey(buf + 1, n - 1, final, strings, inner, all_keys);
  if (used == 0) return 0;
  // Esc pressed twice while the terminal was not being read arrives as
  // two Esc bytes together: each is a key. (Alt+Esc never reaches a
  // program; an Alt key sent as Esc Esc and a sequence is still Alt.)
  if (inner.kind == TerminalKeyEvent::kCharacter && inner.ch == 27 && used == 1) {
    out = esc;
    return 1;
  }
  out = WithAlt(inner);
  return used + 1;
}

// A byte below 0x80 other than Esc, with what terminals send for the keys
// that type no character of their own.
TerminalKeyEvent SingleByteKey(unsigned char b) {
  switch (b) {
    case 127:
      return {TerminalKeyEvent::kCharacter, 0, 8, 0};
    case 8:  // what terminals send for Ctrl+Backspace
      return {TerminalKeyEvent::kCharacter, 0, 8, kModCtrl};
    // What terminals send for Ctrl+Space (and Ctrl+@): the space that key
    // types in the window. A byte 0 in the queue would begin a two-byte
    // code and swallow the next key.
    case 0:
      return {TerminalKeyEvent::kCharacter, 0, ' ', kModCtrl};
    case 10:  // what terminals send for Ctrl+Enter (and Ctrl+J)
      return {TerminalKeyEvent::kCharacter, 0, 13, kModCtrl};
    default:
      return {TerminalKeyEvent::kCharacter, 0, b, 0};
  }
}

// A UTF-8 sequence; a malformed byte is taken as CP1252.
size_t DecodeUtf8Key(const unsigned char* buf, size_t n, bool final, TerminalKeyEvent& out) {
  const unsigned char b = buf[0];
  size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  if (len > n) {
    if (!final) return 0;
    len = 1;
  }
  const std::string cp = Utf8ToCp1252(std::string(reinterpret_cast<const char*>(buf), len));
  out = {TerminalKeyEvent::kCharacter, 0,
         static_cast<unsigned char>(len == 1 || cp.size() != 1 ? b : cp[0]), 0};
  if (len > 1 && cp.size() != 1) len = 1;
  return len;
}

}  // namespace

size_t DecodeTerminalKey(const unsigned char* buf, size_t n, bool final,
                         const std::vector<TerminalKeyString>& strings, TerminalKeyEvent& out,
                         bool all_keys) {
  out = {};
  if (n == 0) return 0;
  if (buf[0] == 27) return DecodeEscape(buf, n, final, strings, out, all_keys);
  if (buf[0] < 0x80) {
    out = SingleByteKey(buf[0]);
    return 1;
  }
  return DecodeUtf8Key(buf, n, final, out);
}

KeyReportAnswer ReadKeyReportAnswer(const unsigned char* buf, size_t n) {
  KeyReportAnswer answer;
  bool flags_seen = false;
  size_t i = 0;
  while (i < n) {
    if (answer.state != KeyReportAnswer::kUndecided || buf[i] != 27) {
      answer.keys.push_back(buf[i++]);
      continue;
    }
    // ESC [ ? then digits and ';' up to the final byte.
    size_t j = i + 1;
    const char* lead = "[?";
    while (j < n && *lead && buf[j] == static_cast<unsigned char>(*lead)) ++j, ++lead;
    if (*lead == 0) {
      while (j < n && ((buf[j] >= '0' && buf[j] <= '9') || buf[j] == ';')) ++j;
    }
    if (j == n) {
      // Cut short: the rest may still come; until then it is not a key.
      answer.keys.insert(answer.keys.end(), buf + i, buf + n);
      return answer;
    }
    if (*lead == 0 && (buf[j] == 'u' || buf[j] == 'c')) {
      if (buf[j] == 'u') {
        flags_seen = true;
      } else {
        answer.state = flags_seen ? KeyReportAnswer::kSupported : KeyReportAnswer::kUnsupported;
      }
      i = j + 1;
      continue;
    }
    answer.keys.push_back(buf[i++]);
  }
  return answer;
}

}  // namespace platform
