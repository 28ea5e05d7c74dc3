// SPDX-License-Identifier: GPL-3.0-or-later
// The screen model's edge cases, on the console with no display.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/window.h"

namespace {

void Write(const std::string& s) {
  ConsoleWrite(s.data(), s.size());
}

std::string Row(int row) {
  std::string r;
  for (int c = 1; c <= ScreenColumns; ++c) r += static_cast<char>(ScreenChar(c, row));
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetColoursEnabled(true);
    SetTextAttribute(15);
    ClearScreen();
  }
};

TEST_F(ScreenTest, CursorStaysPastTheLastColumnUntilTheNextByte) {
  Write(std::string(80, 'a'));
  EXPECT_EQ(CursorColumn(), 81);
  EXPECT_EQ(CursorRow(), 1);
  Write("b");
  EXPECT_EQ(ScreenChar(1, 2), 'b');
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(ScreenTest, LineFeedOnTheLastRowScrolls) {
  Write("primeira");
  MoveCursor(1, 25);
  SetBackColour(1);
  Write("ultima\n");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(24), "ultima");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(ScreenAttr(1, 25), 0x1F);  // filled with TextAttribute
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ScreenTest, PrintableAtColumn81OfRow25Scrolls) {
  MoveCursor(1, 25);
  Write(std::string(80, 'x') + "y");
  EXPECT_EQ(Row(24), std::string(80, 'x'));
  EXPECT_EQ(Row(25), "y");
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ScreenTest, ControlBytes) {
  Write("abc\rX");
  EXPECT_EQ(Row(1), "Xbc");
  Write("\nZ");
  EXPECT_EQ(Row(2), "Z");
  EXPECT_EQ(CursorColumn(), 2);
  // Backspace blanks the cell on its left; at column 1 it does nothing.
  Write("\b");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(CursorColumn(), 1);
  Write("\b");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
  // Tab, form feed and NUL change nothing.
  Write(std::string("\t\f\0\x1b", 4));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(Row(2), "");
  // 127 and bytes above 127 are printable.
  Write("\x7f\xe7");
  EXPECT_EQ(ScreenChar(1, 2), 0x7f);
  EXPECT_EQ(ScreenChar(2, 2), 0xe7);
}

TEST_F(ScreenTest, MoveCursorClamps) {
  MoveCursor(0, 0);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  MoveCursor(100, 30);
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ScreenTest, Colours) {
  SetTextAttribute(0x1F);
  SetTextColour(20);
  EXPECT_EQ(TextAttribute(), 0x14);
  SetBackColour(0x12);  // kept to 8 bits
  EXPECT_EQ(TextAttribute(), 0x24);
  SetColoursEnabled(false);
  SetTextColour(1);
  SetBackColour(7);
  EXPECT_EQ(TextAttribute(), 0x24);
  SetColoursEnabled(true);
  uint8_t map[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};
  SetColourMap(map);
  EXPECT_EQ(ScreenColour(15), 0);  // above 15 is black
  EXPECT_EQ(ScreenColour(4), 4);
  uint8_t identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  SetColourMap(identity);
}

TEST_F(ScreenTest, ClearToLineEnd) {
  Write("abcdef");
  MoveCursor(3, 1);
  ClearToLineEnd();
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(CursorColumn(), 3);
  MoveCursor(1, 2);
  Write(std::string(80, 'q'));
  ClearToLineEnd();  // at column 81: nothing
  EXPECT_EQ(Row(2), std::string(80, 'q'));
}

TEST_F(ScreenTest, ReadLineKeepsRoomForCrLf) {
  // 12 letters, a backspace, an extended key and Enter into a 10-byte
  // buffer: 8 characters fit, the rest is neither stored nor echoed.
  for (char k : std::string("abcdefghij")) ConsoleCharacter(static_cast<uint8_t>(k), 0);
  ConsoleCharacter(8, 0);
  ConsoleCharacter('z', 0);
  ConsoleCharacter('w', 0);
  ConsoleKeyDown(0x70, 0);  // F1: 0 then 59, taken as ';'
  ConsoleCharacter('\r', 0);
  char buffer[10];
  const int n = ConsoleReadLine(buffer, 10);
  ASSERT_EQ(n, 10);
  EXPECT_EQ(std::string(buffer, 10), "abcdefgz\r\n");
  EXPECT_EQ(Row(1), "abcdefgz");
  EXPECT_EQ(CursorRow(), 2);
}

}  // namespace
