// What terminals send for keys, decoded.
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_backend.h"

namespace {

using namespace platform;
using K = TerminalKeyEvent;

struct DecodeCase {
  const char* name;
  std::string bytes;
  K::Kind kind;
  int vk;
  int ch;
  unsigned mods;
  size_t used;
};

TEST(TerminalKeysTest, DecodesTheCommonForms) {
  const std::vector<TerminalKeyString> terminfo = {{"\033OP", kVkF1, 0}, {"\033[A", kVkUp, 0}};
  const DecodeCase cases[] = {
      {"terminfo F1", "\033OP", K::kKeyDown, kVkF1, 0, 0, 3},
      {"Ctrl+F1 xterm", "\033[1;5P", K::kKeyDown, kVkF1, 0, kModCtrl, 6},
      {"F5", "\033[15~", K::kKeyDown, kVkF1 + 4, 0, 0, 5},
      {"Ctrl+F12", "\033[24;5~", K::kKeyDown, kVkF12, 0, kModCtrl, 7},
      {"Ctrl+Page Up", "\033[5;5~", K::kKeyDown, kVkPrior, 0, kModCtrl, 6},
      {"Shift+Insert", "\033[2;2~", K::kKeyDown, kVkInsert, 0, kModShift, 6},
      {"Delete", "\033[3~", K::kKeyDown, kVkDelete, 0, 0, 4},
      {"Alt+Left", "\033[1;3D", K::kKeyDown, kVkLeft, 0, kModAlt, 6},
      {"Home SS3", "\033OH", K::kKeyDown, kVkHome, 0, 0, 3},
      {"Linux console F2", "\033[[B", K::kKeyDown, kVkF1 + 1, 0, 0, 4},
      {"Ctrl+Enter CSI-u", "\033[13;5u", K::kCharacter, 0, 13, kModCtrl, 7},
      {"Ctrl+Backspace CSI-u", "\033[127;5u", K::kCharacter, 0, 8, kModCtrl, 8},
      {"Ctrl+Enter modifyOtherKeys", "\033[27;5;13~", K::kCharacter, 0, 13, kModCtrl, 10},
      {"Alt+q", "\033q", K::kKeyDown, 'Q', 0, kModAlt, 2},
      {"Alt+7", "\0337", K::kKeyDown, '7', 0, kModAlt, 2},
      {"Backspace", "\177", K::kCharacter, 0, 8, 0, 1},
      {"Ctrl+Backspace", "\b", K::kCharacter, 0, 8, kModCtrl, 1},
      {"Enter", "\r", K::kCharacter, 0, 13, 0, 1},
      {"Ctrl+Enter as LF", "\n", K::kCharacter, 0, 13, kModCtrl, 1},
      {"Ctrl+C is a character", "\003", K::kCharacter, 0, 3, 0, 1},
      {"UTF-8 letter", "ç", K::kCharacter, 0, 0xE7, 0, 2},
      {"euro sign", "€", K::kCharacter, 0, 0x80, 0, 3},
      {"outside CP1252", "ж", K::kCharacter, 0, '?', 0, 2},
  };
  for (const DecodeCase& c : cases) {
    K e;
    const auto* buf = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(DecodeTerminalKey(buf, c.bytes.size(), true, terminfo, e), c.used) << c.name;
    EXPECT_EQ(e.kind, c.kind) << c.name;
    EXPECT_EQ(e.mods, c.mods) << c.name;
    if (c.kind == K::kKeyDown) {
      EXPECT_EQ(e.vk, c.vk) << c.name;
    }
    if (c.kind == K::kCharacter) {
      EXPECT_EQ(e.ch, c.ch) << c.name;
    }
  }
}

TEST(TerminalKeysTest, EscWaitsForTheRestUnlessFinal) {
  const std::vector<TerminalKeyString> none;
  K e;
  const unsigned char esc[] = {27};
  EXPECT_EQ(DecodeTerminalKey(esc, 1, false, none, e), 0u);
  EXPECT_EQ(DecodeTerminalKey(esc, 1, true, none, e), 1u);
  EXPECT_EQ(e.ch, 27);
  const unsigned char partial[] = {27, '[', '1', ';'};
  EXPECT_EQ(DecodeTerminalKey(partial, 4, false, none, e), 0u);
  EXPECT_EQ(DecodeTerminalKey(partial, 4, true, none, e), 1u);
  EXPECT_EQ(e.ch, 27);
  // A cut UTF-8 sequence waits too.
  const unsigned char cut[] = {0xC3};
  EXPECT_EQ(DecodeTerminalKey(cut, 1, false, none, e), 0u);
}

TEST(TerminalKeysTest, UnknownSequencesAreUsedUp) {
  const std::vector<TerminalKeyString> none;
  K e;
  const std::string s = "\033[99;9Xa";
  EXPECT_EQ(
      DecodeTerminalKey(reinterpret_cast<const unsigned char*>(s.data()), s.size(), false, none, e),
      7u);
  EXPECT_EQ(e.kind, K::kNone);
}

}  // namespace
