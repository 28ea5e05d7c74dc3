// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for the keyboard dialogue: a script of keys typed one at a
// time whenever the program waits for a key (as a user types), keys typed
// ahead all at once, the event trace read back, and screen rows read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/window.h"
#include "platform/console_backend.h"

namespace keys {

using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;

struct Key {
  bool down;  // a key-down of a virtual key, else a character
  int value;
  unsigned mods;
  // A look at the program while it waits, before the next key is typed.
  std::function<void()> probe = {};
};

inline Key Ch(uint8_t c, unsigned mods = 0) {
  return {false, c, mods};
}
inline Key Vk(int vk, unsigned mods = 0) {
  return {true, vk, mods};
}
inline Key F(int n, unsigned mods = 0) {
  return Vk(platform::kVkF1 + n - 1, mods);
}
inline const Key kEnter = Ch(13);
inline const Key kEsc = Ch(27);
inline const Key kTab = Ch(9);
inline const Key kBackspace = Ch(8);
inline const Key kLeft = Vk(platform::kVkLeft);
inline const Key kRight = Vk(platform::kVkRight);
inline const Key kUp = Vk(platform::kVkUp);
inline const Key kDown = Vk(platform::kVkDown);
inline const Key kHome = Vk(platform::kVkHome);
inline const Key kEnd = Vk(platform::kVkEnd);
inline const Key kDelete = Vk(platform::kVkDelete);
inline Key Probe(std::function<void()> f) {
  return {false, 0, 0, std::move(f)};
}
inline Key CtrlChar(char letter) {
  return Ch(static_cast<uint8_t>(letter & 0x1F), kModCtrl);
}

// A script: texts become one character key each.
class Script {
 public:
  Script() = default;
  Script(std::string_view text) { Add(text); }
  Script(Key k) { keys_.push_back(k); }
  Script& Add(std::string_view text) {
    for (char c : text) keys_.push_back(Ch(static_cast<uint8_t>(c)));
    return *this;
  }
  Script& Add(Key k) {
    keys_.push_back(k);
    return *this;
  }
  Script& Add(const Script& s) {
    keys_.insert(keys_.end(), s.keys_.begin(), s.keys_.end());
    return *this;
  }
  std::vector<Key> keys_;
};

inline Script operator+(Script a, const Script& b) {
  return a.Add(b);
}

inline void Press(const Key& k) {
  if (k.down)
    ConsoleKeyDown(k.value, k.mods);
  else
    ConsoleCharacter(static_cast<uint8_t>(k.value), k.mods);
}

namespace detail {
inline std::deque<Key>& Pending() {
  static std::deque<Key> pending;
  return pending;
}
inline int& Overruns() {
  static int overruns = 0;
  return overruns;
}
// When the script is used up the program is still waiting: the test has
// failed. Esc gets every dialogue out; a program that ignores Esc is
// stopped rather than left hanging.
inline void TypeNext() {
  std::deque<Key>& pending = Pending();
  while (!pending.empty() && pending.front().probe) {
    const std::function<void()> probe = pending.front().probe;
    pending.pop_front();
    probe();
  }
  if (pending.empty()) {
    if (++Overruns() == 1) ADD_FAILURE() << "the program waited for a key after the script ended";
    if (Overruns() > 20) {
      std::fprintf(stderr, "key script exhausted; stopping\n");
      std::_Exit(3);
    }
    Press(kEsc);
    return;
  }
  Press(pending.front());
  pending.pop_front();
}
}  // namespace detail

// Types each key when the program next waits for one.
inline void TypeLazily(const Script& s) {
  detail::Pending().assign(s.keys_.begin(), s.keys_.end());
  detail::Overruns() = 0;
  SetKeyWaitHook(detail::TypeNext);
}

// Types every key at once, before the program reads any: keys arriving
// faster than they are handled.
inline void TypeAhead(const Script& s) {
  for (const Key& k : s.keys_)
    if (!k.probe) Press(k);
}

inline size_t KeysLeft() {
  return detail::Pending().size();
}

inline void DrainQueue() {
  SetKeyWaitHook(nullptr);
  detail::Pending().clear();
  while (KeyQueueCount() > 0) WaitKey();
}

// The trace file of this test process, set before anything is traced.
inline const std::string& TracePath() {
  static const std::string path = [] {
    char name[] = "/tmp/foliante-trace-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    setenv("AUDIRA_TRACE", name, 1);
    setenv("AUDIRA_CONSOLE", "nenhum", 1);
    return std::string(name);
  }();
  return path;
}

inline size_t TraceMark() {
  std::ifstream in(TracePath(), std::ios::binary | std::ios::ate);
  return in ? static_cast<size_t>(in.tellg()) : 0;
}

// The trace lines written since `mark`.
inline std::vector<std::string> TraceSince(size_t mark) {
  std::ifstream in(TracePath(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str().substr(std::min(mark, all.str().size()));
  std::vector<std::string> lines;
  std::istringstream lines_in(text);
  for (std::string line; std::getline(lines_in, line);) lines.push_back(line);
  return lines;
}

inline std::string Row(int row) {
  std::string s;
  for (int c = 1; c <= ScreenColumns; ++c) s += static_cast<char>(ScreenChar(c, row));
  return s;
}

inline std::string RowTrimmed(int row) {
  std::string s = Row(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace keys
