// CP1252 <-> UTF-8 and the encoding rule for files.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, EveryCp1252ByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
}

TEST(TextTest, ConvertsKnownCharacters) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  } cases[] = {
      {"a\xE7\xE3o", "ação"}, {"\x80", "€"}, {"\x93x\x94", "“x”"},
      {"\x96", "–"},          {"\xC9", "É"}, {"plain", "plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(TextTest, WhatCp1252LacksBecomesAQuestionMark) {
  EXPECT_EQ(platform::Utf8ToCp1252("ж"), "?");
  EXPECT_EQ(platform::Utf8ToCp1252("a😀b"), "a?b");
  // Malformed bytes: each becomes "?".
  EXPECT_EQ(platform::Utf8ToCp1252("a\xC3"), "a?");
  EXPECT_EQ(platform::Utf8ToCp1252("\xC0\xAF"), "??");  // overlong
}

TEST(TextTest, DetectionRule) {
  EXPECT_TRUE(platform::IsUtf8Text("ação"));
  EXPECT_TRUE(platform::IsUtf8Text("\xEF\xBB\xBFplain"));
  EXPECT_FALSE(platform::IsUtf8Text("plain ascii"));
  EXPECT_FALSE(platform::IsUtf8Text("a\xE7\xE3o"));
  EXPECT_FALSE(platform::IsUtf8Text("ação e a\xE7\xE3o"));  // mixed is CP1252
  EXPECT_EQ(platform::DecodeText("\xEF\xBB\xBF"
                                 "ação"),
            "a\xE7\xE3o");
  EXPECT_EQ(platform::DecodeText("a\xE7\xE3o"), "a\xE7\xE3o");
}

}  // namespace
