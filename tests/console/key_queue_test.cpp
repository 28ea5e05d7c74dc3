// SPDX-License-Identifier: GPL-3.0-or-later
// The key table and the queue rules, typed through the console's key
// handlers as a backend would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "console/braille.h"
#include "console/window.h"
#include "platform/console_backend.h"

namespace {

using namespace platform;

// WaitKey is called only while the count is above zero, so an empty queue gives an empty vector
// instead of a wait. Draining also leaves nothing behind for the next case, since the queue is
// shared.
std::vector<int> Drain() {
  std::vector<int> got;
  while (KeyQueueCount() > 0) got.push_back(WaitKey());
  return got;
}

// An empty `bytes` means the key must put nothing in the queue.
struct KeyCase {
  const char* name;
  int vk;
  unsigned mods;
  std::vector<int> bytes;
};

// Extended keys arrive as 0 and then a code. Function keys count up from F1: F12 is 59 + 11 = 70,
// and with Ctrl 94 + 11 = 105. Alt+Ctrl+F9 gives 94 + 8 = 102, so Ctrl decides when both are held.
TEST(KeyQueueTest, ExtendedKeyTable) {
  const KeyCase cases[] = {
      {"F1", kVkF1, 0, {0, 59}},
      {"Ctrl+F1", kVkF1, kModCtrl, {0, 94}},
      {"F12", kVkF12, 0, {0, 70}},
      {"Ctrl+F12", kVkF12, kModCtrl, {0, 105}},
      {"Ctrl+Page Up", kVkPrior, kModCtrl, {0, 132}},
      {"Page Down", kVkNext, 0, {0, 81}},
      {"Insert", kVkInsert, 0, {0, 82}},
      {"Shift+Insert", kVkInsert, kModShift, {0, 254}},
      {"Ctrl+Insert", kVkInsert, kModCtrl, {0, 255}},
      {"Delete", kVkDelete, 0, {0, 83}},
      {"Ctrl+Delete", kVkDelete, kModCtrl, {0, 83}},
      {"Ctrl+Home", kVkHome, kModCtrl, {0, 119}},
      {"Ctrl+End", kVkEnd, kModCtrl, {0, 117}},
      {"Alt+Left", kVkLeft, kModAlt, {0, 75}},
      {"Alt+Right", kVkRight, kModAlt, {0, 77}},
      {"Ctrl+Right", kVkRight, kModCtrl, {0, 116}},
      {"Alt+Ctrl+F9", kVkF1 + 8, kModAlt | kModCtrl, {0, 102}},
      {"Alt+A", 'A', kModAlt, {0, 30}},
      {"Alt+Q", 'Q', kModAlt, {0, 16}},
      {"Alt+1", '1', kModAlt, {0, 120}},
      {"Alt+0", '0', kModAlt, {0, 129}},
      {"letter key alone gives nothing here", 'A', 0, {}},
      {"Ctrl+Alt+F12 is the Braille switch", kVkF12, kModAlt | kModCtrl, {}},
  };
  for (const KeyCase& c : cases) {
    ConsoleKeyDown(c.vk, c.mods);
    EXPECT_EQ(Drain(), c.bytes) << c.name;
  }
}

// With Braille entry on, F D S J K L are dots only without Alt: Alt+F is
// still Alt+F, and its release makes no chord.
TEST(KeyQueueTest, AltLettersKeepTheirCodesWhileBrailleIsOn) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ConsoleOpen();
  ASSERT_TRUE(SetBrailleMode(1));
  const KeyCase cases[] = {
      {"Alt+F", 'F', kModAlt, {0, 33}},
      {"Alt+J", 'J', kModAlt, {0, 36}},
      {"Alt+L", 'L', kModAlt, {0, 38}},
      {"Alt+Q, no dot", 'Q', kModAlt, {0, 16}},
  };
  for (const KeyCase& c : cases) {
    ConsoleKeyDown(c.vk, c.mods);
    // The queue is read only after the release, so a chord made by letting go would show up as an
    // extra byte.
    ConsoleKeyUp(c.vk, c.mods);
    EXPECT_EQ(Drain(), c.bytes) << c.name;
  }
  // F alone is still dot 1.
  ConsoleKeyDown('F', 0);
  ConsoleKeyUp('F', 0);
  EXPECT_EQ(Drain(), (std::vector<int>{'a'}));
  // The mode outlives the test; left on, it would turn later letter keys into dots.
  SetBrailleMode(0);
}

TEST(KeyQueueTest, CharactersAndTheirCtrlForms) {
  ConsoleCharacter(13, 0);
  ConsoleCharacter(13, kModCtrl);
  ConsoleCharacter(8, 0);
  ConsoleCharacter(8, kModCtrl);
  ConsoleCharacter(0xE7, 0);
  EXPECT_EQ(Drain(), (std::vector<int>{13, 10, 8, 127, 0xE7}));
}

TEST(KeyQueueTest, FullQueueDropsKeys) {
  // The 65th character finds the queue full and is lost. The last one kept has i = 63, and 63 % 26
  // = 11 makes it 'l'; an 'm' would mean that the newest had replaced it.
  for (int i = 0; i < 65; ++i) ConsoleCharacter(static_cast<uint8_t>('a' + i % 26), 0);
  EXPECT_EQ(KeyQueueCount(), 64);
  const std::vector<int> got = Drain();
  EXPECT_EQ(got.back(), 'a' + 63 % 26);
  // An extended key needs room for two bytes.
  for (int i = 0; i < 63; ++i) ConsoleCharacter('x', 0);
  // With one place free neither byte goes in: a lone 0 would make the reader take the next
  // character for a key code.
  ConsoleKeyDown(kVkF1, 0);
  EXPECT_EQ(KeyQueueCount(), 63);
  ConsoleCharacter('y', 0);
  EXPECT_EQ(KeyQueueCount(), 64);
  Drain();
  // 62 + 2 fills the queue exactly.
  for (int i = 0; i < 62; ++i) ConsoleCharacter('x', 0);
  ConsoleKeyDown(kVkF1, 0);
  EXPECT_EQ(KeyQueueCount(), 64);
  Drain();
}

TEST(KeyQueueTest, PostedMessagesReachTheHandlerOnThePump) {
  static uintptr_t seen = 0;
  // The lambda captures nothing, so `seen` has to be static. Weighting the device by 1000 tells
  // the arguments apart: 7 and 9 give 7009, swapped they would give 9007.
  SetWaveDoneHandler([](uintptr_t device, uintptr_t header) { seen = device * 1000 + header; });
  PostConsoleMessage(ConsoleMessage::kWaveDone, 7, 9);
  EXPECT_EQ(seen, 0u);  // nothing runs until the UI thread pumps
  WaitMessage();        // returns at once: a message is waiting
  PumpMessages();
  EXPECT_EQ(seen, 7009u);
  SetWaveDoneHandler(nullptr);
}

TEST(KeyQueueTest, ClipboardRoundTripAndSizeRules) {
  char buffer[8] = "zzzzzzz";
  // Size 0 leaves no room even for the terminator, so the buffer stays untouched.
  PasteFromClipboard(buffer, 0);
  EXPECT_EQ(buffer[0], 'z');
  CopyToClipboard("a\xE7\xE3o e mais");
  PasteFromClipboard(buffer, 1);
  EXPECT_EQ(buffer[0], 0);
  // Eight bytes hold seven characters and the terminator, which cuts the text after the second
  // blank.
  PasteFromClipboard(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "a\xE7\xE3o e ");
}

}  // namespace
