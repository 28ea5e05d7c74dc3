// SPDX-License-Identifier: GPL-3.0-or-later
// Footnotes: when they are due, where the block goes, splitting across
// pages, their styles, the flush at the end, and more lines than the store
// holds.
#include "app/footnotes.h"

#include "app/pages.h"
#include "format_test_support.h"

namespace {

using formatting::FormatTest;
using TextLines = std::vector<std::string>;

class FootnotesTest : public FormatTest {
 protected:
  // The store holding `count` lines "nota1".."notaN", on the page geometry
  // of the example: FLH 40, TLH 50, BottomY 2758.
  void StoreLines(int count) {
    Start();
    context_ = RunContext(PrintSettings, PageMetrics);
    ResetPages(context_);
    PageMetrics.FootnoteLineHeight = 40;
    PageMetrics.TextLineHeight = 50;
    PageMetrics.BottomY = 2758;
    PageMetrics.TopY = 8;
    PrintSettings.Spacing = 1;
    for (int i = 1; i <= count; ++i) {
      const std::string line = "nota" + std::to_string(i);
      const std::vector<StyleValue> plain(line.size(), 0);
      StoreFootnoteLine(line, plain.data());
    }
    pieces_.clear();
  }

  // y of every printed text piece, with its text.
  std::vector<std::pair<std::string, int>> Placed() const {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& p : TextPieces()) out.emplace_back(p.text, p.y);
    return out;
  }

  // The footnote lines of a rough copy, in order: what follows each rule.
  static TextLines FootnoteLines(const std::string& printed) {
    TextLines out;
    for (size_t at = 0; (at = printed.find("_____", at)) != std::string::npos;) {
      at += 5;
      size_t end = printed.find_first_of("\r\f", at);
      if (end == std::string::npos) end = printed.size();
      std::string block = printed.substr(at, end - at);
      for (size_t n = 0; (n = block.find("nota", n)) != std::string::npos;) {
        size_t next = block.find("nota", n + 4);
        out.push_back(block.substr(n, next == std::string::npos ? std::string::npos : next - n));
        n = next == std::string::npos ? block.size() : next;
      }
    }
    return out;
  }
};

TEST_F(FootnotesTest, DueWhenTheyWouldNoLongerFitAfterOneMoreLine) {
  struct Case {
    int pending, y;
    bool due;
  } cases[] = {
      // need 180; room 308, after one more line 258: not yet.
      {3, 2500, false},
      // room 208, after one more line 158: due.
      {3, 2600, true},
      // They do not all fit, but the rule and one line do.
      {6, 2608, true},
      // Not even the rule and one line.
      {3, 2710, false},
      {3, 2550, false},
      {1, 2700, true},
      {1, 2600, false},
  };
  for (const Case& c : cases) {
    StoreLines(c.pending);
    PageMetrics.Y = c.y;
    EXPECT_EQ(FootnotesDue(PageMetrics), c.due) << c.pending << " at " << c.y;
  }
  // One more line at spacing 3 is 100: due sooner.
  StoreLines(3);
  PageMetrics.Y = 2550;
  EXPECT_FALSE(FootnotesDue(PageMetrics));
  PrintSettings.Spacing = 3;
  EXPECT_TRUE(FootnotesDue(PageMetrics));
}

TEST_F(FootnotesTest, BlockEndsHalfALineAboveTheBottom) {
  PrintSettings.FirstColumn = 3;
  StoreLines(3);
  PageMetrics.Y = 2600;
  PrintFootnotes(PageMetrics, MarginText());
  EXPECT_EQ(Placed(), (std::vector<std::pair<std::string, int>>{{"  ", 2628},
                                                                {"_____", 2628},
                                                                {"  ", 2688},
                                                                {"nota1", 2688},
                                                                {"  ", 2728},
                                                                {"nota2", 2728},
                                                                {"  ", 2768},
                                                                {"nota3", 2768}}));
  EXPECT_EQ(FootnoteCount(), 0);
  EXPECT_EQ(PageMetrics.Y, 2759);
  // Every piece of the block in footnote size but the margins.
  for (const auto& p : TextPieces()) EXPECT_EQ(p.style, p.text == "  " ? 0 : kStyleFootnote);
  // No line ends in the rough copy for the block.
  EXPECT_EQ(Printed(), "  _____  nota1  nota2  nota3");
}

TEST_F(FootnotesTest, WhatDoesNotFitWaitsForTheNextPage) {
  StoreLines(6);
  PageMetrics.Y = 2608;
  PrintFootnotes(PageMetrics, MarginText());
  EXPECT_EQ(FootnoteCount(), 3);
  EXPECT_EQ(Printed(), "_____nota1nota2nota3");
  pieces_.clear();
  PageCheck(context_);
  // The page is full: a new page, and the rest at its bottom once due.
  PageMetrics.Y = 2608;
  PrintFootnotes(PageMetrics, MarginText());
  EXPECT_EQ(Printed(), "\f_____nota4nota5nota6");
}

TEST_F(FootnotesTest, SplitAcrossPagesInARun) {
  // Pages of 8 text lines; a footnote of 10 lines, then body text.
  PrintSettings.LastLine = 8;
  PrintSettings.AutoFormat = false;
  std::string text = "corpo1\n<irod>";
  TextLines expected;
  for (int i = 1; i <= 10; ++i) {
    expected.push_back("nota" + std::to_string(i));
    text += expected.back() + (i < 10 ? "\n" : "<frod>\n");
  }
  for (int i = 2; i <= 12; ++i) text += "corpo" + std::to_string(i) + "\n";
  ASSERT_TRUE(Format(text));
  const std::string printed = Printed();
  const TextLines on_first = FootnoteLines(printed.substr(0, printed.find('\f')));
  EXPECT_FALSE(on_first.empty());
  EXPECT_LT(on_first.size(), expected.size());
  EXPECT_EQ(FootnoteLines(printed), expected);
  // Each block's last line ends at the bottom of its page.
  int last_y = -1;
  for (const auto& p : pieces_) {
    if (p.text == "\f" && last_y >= 0) {
      EXPECT_EQ(last_y,
                PageMetrics.BottomY + PageMetrics.TextLineHeight - PageMetrics.FootnoteLineHeight);
      last_y = -1;
    }
    if (p.text.rfind("nota", 0) == 0) {
      EXPECT_EQ(p.style, kStyleFootnote);
      last_y = p.y;
    }
  }
}

TEST_F(FootnotesTest, KeepsTheStylesOfItsCharacters) {
  ASSERT_TRUE(Format("a<irod><in>n<ii>o<fn><fi><is>t<fs><ce3>a<ce0><iso>2<fso><frod>"));
  std::vector<std::pair<std::string, StyleValue>> runs;
  for (const auto& p : TextPieces()) runs.emplace_back(p.text, p.style);
  EXPECT_EQ(
      runs,
      (std::vector<std::pair<std::string, StyleValue>>{
          {"a", 0}, {"_____", 32}, {"n", 33}, {"o", 35}, {"t", 36}, {"a", 0x0320}, {"2", 40}}));
}

TEST_F(FootnotesTest, FlushedOnTheLastPageAtTheEndOfTheText) {
  PrintSettings.LastLine = 20;
  ASSERT_TRUE(Format("texto<irod>nota<frod>"));
  const std::string printed = Printed();
  EXPECT_EQ(printed.find('\f'), std::string::npos);
  EXPECT_EQ(printed.rfind("_____nota"), printed.size() - 9);
  EXPECT_EQ(printed.substr(0, 7), "texto\r\n");
  // The block sits at the bottom of the page.
  EXPECT_GT(TextPieces().back().y, PageMetrics.BottomY);
}

TEST_F(FootnotesTest, PageBreakPrintsPendingFootnotesFirst) {
  ASSERT_TRUE(Format("abc<irod>nota<frod><p>def"));
  const std::string printed = Printed();
  const size_t note = printed.find("_____nota");
  const size_t page_break = printed.find('\f');
  ASSERT_NE(note, std::string::npos);
  EXPECT_LT(note, page_break);
  EXPECT_EQ(printed.substr(page_break), "\fdef\r\n");
}

// More lines than the store holds: none is lost, they come out in order.
TEST_F(FootnotesTest, LongFootnotesLoseNoLine) {
  struct Case {
    int lines;
    int last_line;
  } cases[] = {
      {49, 56},
      {50, 56},
      {120, 56},
      // Pages too short for even the rule and one footnote line.
      {60, 1},
      {5, 2},
  };
  for (const Case& c : cases) {
    PrintSettings = PrintSettingsRecord{};
    PrintSettings.FirstColumn = 1;
    PrintSettings.LastColumn = 40;
    PrintSettings.FirstLine = 1;
    PrintSettings.LastLine = c.last_line;
    PrintSettings.AutoFormat = false;
    Fresh();
    RecomputeBottomY();
    std::string text = "antes\n<irod>";
    TextLines expected;
    for (int i = 1; i <= c.lines; ++i) {
      expected.push_back("nota" + std::to_string(i));
      text += expected.back() + (i < c.lines ? "\n" : "");
    }
    text += "<frod>\ndepois\n";
    ASSERT_TRUE(Format(text));
    const std::string printed = Printed();
    EXPECT_EQ(FootnoteLines(printed), expected) << c.lines << " lines, LastLine " << c.last_line;
    EXPECT_NE(printed.find("depois"), std::string::npos);
    EXPECT_EQ(FootnoteCount(), 0);
  }
}

TEST_F(FootnotesTest, PageRangeEndDiscardsPendingLines) {
  PrintSettings.LastLine = 3;
  PrintSettings.LastPage = 1;
  PrintSettings.AutoFormat = false;
  ASSERT_TRUE(Format("a<irod>nota1\nnota2\nnota3<frod>\nb\nc\nd\ne"));
  EXPECT_EQ(Printed().find("nota"), std::string::npos);
  EXPECT_EQ(FootnoteCount(), 0);
}

}  // namespace
