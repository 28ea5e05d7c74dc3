// CP1252 <-> UTF-8, the encoding rule for files, capitals, trimming and
// the integer reader with each of its callers' rules.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Starts at 1, so the NUL byte is not covered. Bytes to which CP1252 assigns no character must
// survive too: none may come back as "?".
TEST(TextTest, EveryCp1252ByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
}

// Long ASCII runs are taken eight bytes at a time: an accented letter at
// every place of such a block, and appending keeps what was there.
TEST(TextTest, AccentsAnywhereInLongAsciiRuns) {
  // Twenty places cover two full blocks of eight and a tail of four, so the accent also falls on
  // both sides of a block's edge, as at 7 and 8.
  for (size_t at = 0; at < 20; ++at) {
    std::string cp1252(20, 'x'), utf8(20, 'x');
    cp1252[at] = '\xE7';
    // One byte gives way to the two of "ç", so the expected text is 21 bytes long; "at" is still
    // right because only ASCII comes before it.
    utf8.replace(at, 1, "ç");
    std::string out = "antes ";
    platform::AppendCp1252AsUtf8(out, cp1252);
    EXPECT_EQ(out, "antes " + utf8) << "accent at " << at;
  }
}

TEST(TextTest, ConvertsKnownCharacters) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  } cases[] = {
      {"a\xE7\xE3o", "ação"}, {"\x80", "€"}, {"\x93x\x94", "“x”"},
      {"\x96", "–"},          {"\xC9", "É"}, {"plain", "plain"},
  };
  // Each pair is checked in both directions, so a row must convert back to exactly the bytes it
  // came from.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(TextTest, WhatCp1252LacksBecomesAQuestionMark) {
  EXPECT_EQ(platform::Utf8ToCp1252("ж"), "?");
  // The emoji takes four bytes in UTF-8 but gives a single "?": one mark for each character that
  // is well formed, not for each byte.
  EXPECT_EQ(platform::Utf8ToCp1252("a😀b"), "a?b");
  // Malformed bytes: each becomes "?".
  EXPECT_EQ(platform::Utf8ToCp1252("a\xC3"), "a?");
  // Decoded loosely, these two bytes would give "/" (0x2F), which must be written in one byte;
  // they count as two malformed bytes instead.
  EXPECT_EQ(platform::Utf8ToCp1252("\xC0\xAF"), "??");  // overlong
}

TEST(TextTest, DetectionRule) {
  EXPECT_TRUE(platform::IsUtf8Text("ação"));
  // The byte order mark settles it alone: the same kind of plain ASCII without it, in the next
  // check, does not count as UTF-8.
  EXPECT_TRUE(platform::IsUtf8Text("\xEF\xBB\xBFplain"));
  EXPECT_FALSE(platform::IsUtf8Text("plain ascii"));
  EXPECT_FALSE(platform::IsUtf8Text("a\xE7\xE3o"));
  EXPECT_FALSE(platform::IsUtf8Text("ação e a\xE7\xE3o"));  // mixed is CP1252
  // The mark is dropped from the result. The literal is split because "\xBFa" would be read as one
  // longer hexadecimal escape.
  EXPECT_EQ(platform::DecodeText("\xEF\xBB\xBF"
                                 "ação"),
            "a\xE7\xE3o");
  EXPECT_EQ(platform::DecodeText("a\xE7\xE3o"), "a\xE7\xE3o");
}

TEST(TextTest, CapitalsOfAsciiAndOfCp1252) {
  struct Case {
    unsigned char c, ascii, cp1252;
  } cases[] = {
      {'a', 'A', 'A'},    {'z', 'Z', 'Z'},    {'A', 'A', 'A'},
      {'1', '1', '1'},    {0xE7, 0xE7, 0xC7},  // ç
      {0xE0, 0xE0, 0xC0},                      // à
      {0xFE, 0xFE, 0xDE},                      // þ
      {0xF7, 0xF7, 0xF7},                      // the division sign has no capital
      {0xFF, 0xFF, 0x9F},                      // ÿ
      {0x9A, 0x9A, 0x8A},                      // š
      {0x9C, 0x9C, 0x8C},                      // œ
      {0x9E, 0x9E, 0x8E},                      // ž
      {0xDF, 0xDF, 0xDF},                      // ß
      {0xC7, 0xC7, 0xC7},
  };
  for (const Case& c : cases) {
    // Both functions get the same byte: AsciiUpper must leave everything above 0x7F alone, while
    // Cp1252Upper also maps accented letters. int{} prints the code, not a raw character.
    EXPECT_EQ(platform::AsciiUpper(c.c), c.ascii) << int{c.c};
    EXPECT_EQ(platform::Cp1252Upper(c.c), c.cp1252) << int{c.c};
  }
  EXPECT_EQ(platform::AsciiLower('Q'), 'q');
  EXPECT_EQ(platform::AsciiLower(0xC7), 0xC7);
}

TEST(TextTest, TrimBlanksTakesOnlyTheCharactersAsked) {
  EXPECT_EQ(platform::TrimBlanks("  a b  "), "a b");
  // Without a second argument only the space is trimmed, so the tabs stay.
  EXPECT_EQ(platform::TrimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(platform::TrimBlanks(" \ta\r", " \t\r"), "a");
  EXPECT_EQ(platform::TrimBlanks("   "), "");
  EXPECT_EQ(platform::TrimBlanks(""), "");
}

TEST(TextTest, IntegersUnderEachSetOfRules) {
  const platform::IntegerRules plain{};
  const platform::IntegerRules blanks{.leading_blanks = true};
  const platform::IntegerRules hex{.leading_blanks = true, .hexadecimal = true};
  const platform::IntegerRules saturate{.saturate = true};
  // "value" is what had been read when reading stopped, and "whole" is true only when there was a
  // number and nothing followed it. For "2147483648" the value 214748364 is kept, since times ten
  // plus 8 would pass INT_MAX. Under "saturate" the value is pinned to the limit and the remaining
  // digits are still consumed, so only the "x" in "99999999999x" makes it not whole.
  struct Case {
    const char* text;
    platform::IntegerRules rules;
    int value;
    bool whole;
  } cases[] = {
      {"12", plain, 12, true},
      {"+5", plain, 5, true},
      {"-2147483648", plain, INT_MIN, true},
      {"2147483647", plain, INT_MAX, true},
      // Reading stops before the digit that would leave the range.
      {"2147483648", plain, 214748364, false},
      {"99999999999", plain, 999999999, false},
      {"12x", plain, 12, false},
      {" 5", plain, 0, false},
      {"", plain, 0, false},
      {"-", plain, 0, false},
      {"$1F", plain, 0, false},
      {"  -7", blanks, -7, true},
      {"1 2", blanks, 1, false},
      {"   ", blanks, 0, false},
      {"$1F", hex, 31, true},
      {" 0x10", hex, 16, true},
      {"-$ff", hex, -255, true},
      {"0X7fffffff", hex, INT_MAX, true},
      {"0x", hex, 0, false},
      {"1F", hex, 1, false},
      {"99999999999", saturate, INT_MAX, true},
      {"-99999999999", saturate, INT_MIN, true},
      {"99999999999x", saturate, INT_MAX, false},
  };
  for (const Case& c : cases) {
    const platform::ParsedInteger n = platform::ParseInteger(c.text, c.rules);
    EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(n.whole, c.whole) << '"' << c.text << '"';
  }
}

}  // namespace
