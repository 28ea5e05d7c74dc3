// SPDX-License-Identifier: GPL-3.0-or-later
// Pages: page tops and headers, the page range, "P", Esc, and the copies of
// one job.
#include "app/pages.h"

#include "format_test_support.h"

namespace {

using formatting::FormatTest;
using TextLines = std::vector<std::string>;
using PageList = std::vector<TextLines>;

class PagesTest : public FormatTest {
 protected:
  // The copies loop of the program: the text reopened for every copy and a
  // page break between copies. False when a copy was stopped with Esc.
  bool Copies(const std::string& text, int copies) {
    Start();
    Open(text);
    bool cancelled = false;
    for (int copy = 1; copy <= copies && !cancelled; ++copy) {
      if (copy != 1) {
        EXPECT_TRUE(ReopenInputFile());
      }
      cancelled = !FormatRun();
      CloseInputFile();
      if (copy < copies) Emit("\f");
    }
    return !cancelled;
  }

  // Lines "1".."n", one paragraph each.
  static std::string Numbered(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + "\n\n";
    return text;
  }

  // A page of `lines` lines: LastLine set and BottomY computed for it.
  void PageOf(int lines) {
    PrintSettings.LastLine = lines;
    PrintSettings.AutoFormat = false;
    if (started_) RecomputeBottomY();
  }
};

TEST_F(PagesTest, PageTopsAndPageFull) {
  PageOf(3);
  PrintSettings.FirstLine = 2;
  ASSERT_TRUE(Format("a\nb\nc\nd\ne"));
  // Every page starts with one empty line.
  EXPECT_EQ(Pages(), (PageList{{"", "a", "b"}, {"", "c", "d"}, {"", "e"}}));
  PageOf(2);
  PrintSettings.FirstLine = 1;
  Fresh();
  ASSERT_TRUE(Format("a\nb\nc\nd"));
  // The last line of the text fills page 2: no page is begun after it, so
  // no empty sheet comes out at the end.
  EXPECT_EQ(Pages(), (PageList{{"a", "b"}, {"c", "d"}}));
}

// Empty lines that would begin a page wait for text: inside the text they
// are put on the next page before it, at its end they begin no page.
TEST_F(PagesTest, EmptyLinesBeginNoPageAtTheEnd) {
  struct Case {
    const char* text;
    PageList pages;
  } cases[] = {
      {"a\nb\n\n\n", {{"a", "b"}}},
      {"<tit=T>a\nb\n", {{"    T    1", "", "a", "b"}}},
      {"a\nb\n\nc\n", {{"a", "b"}, {"", "c"}}},
  };
  for (const Case& c : cases) {
    PrintSettings = PrintSettingsRecord{};
    PrintSettings.FirstColumn = 1;
    PrintSettings.LastColumn = 10;
    PrintSettings.FirstLine = 1;
    PageOf(c.text[1] == 't' ? 4 : 2);
    Fresh();
    ASSERT_TRUE(Format(c.text));
    EXPECT_EQ(Pages(), c.pages) << c.text;
  }
}

// A line that waited at the top of a page is put out as it was: the margin
// and its blanks reach the rough copy. A line of underlined blanks shows on
// paper and waits for nothing.
TEST_F(PagesTest, LinesThatWaitedKeepTheirBlanks) {
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"   \nTexto\n", "     \r\n  Texto\r\n\r\n"},
      {"\n \n  \n  \nx\n", "   \r\n    \r\n    \r\n  x\r\n\r\n"},
      {"<is>    <fs>\n", "      \r\n\r\n"},
  };
  for (const Case& c : cases) {
    PrintSettings = PrintSettingsRecord{};
    PrintSettings.FirstColumn = 3;
    PrintSettings.LastColumn = 40;
    PrintSettings.FirstLine = 1;
    PageOf(20);
    Fresh();
    ASSERT_TRUE(Format(c.text));
    EXPECT_EQ(Printed(), c.printed) << c.text;
  }
  bool underlined = false;
  for (const auto& p : TextPieces()) underlined |= p.text == "    " && p.style == kStyleUnderline;
  EXPECT_TRUE(underlined);
}

TEST_F(PagesTest, HeaderCentresTheTitleLeftOfTheNumber) {
  PrintSettings.FirstColumn = 9;
  PrintSettings.LastColumn = 78;
  PrintSettings.FirstLine = 2;
  PrintSettings.FirstPageNumber = 7;
  ASSERT_TRUE(Format("<tit=Onze letras>texto"));
  const std::string header = std::string(8 + 29, ' ') + "Onze letras" + std::string(29, ' ') + "7";
  ASSERT_EQ(header.size(), 78u);
  EXPECT_EQ(Lines(), (TextLines{"", header, "", std::string(8, ' ') + "texto"}));
  // The header is drawn plain whatever the text's style.
  for (const auto& p : TextPieces()) {
    if (p.text == header) {
      EXPECT_EQ(p.style, 0);
    }
  }

  struct Case {
    const char* text;
    int first_number;
    TextLines lines;
  } cases[] = {
      // An empty title: only the number, in the last column.
      {"<tit>x", 5, {std::string(19, ' ') + "5", "", "x"}},
      // A title too long for the line: no blanks around it.
      {"<tit=abcdefghijklmnopqrstuvwxyz>x", 12, {"abcdefghijklmnopqrstuvwxyz12", "", "x"}},
      {"<tit=ab><ntit>x", 1, {"x"}},
  };
  for (const Case& c : cases) {
    PrintSettings = PrintSettingsRecord{};
    PrintSettings.FirstColumn = 1;
    PrintSettings.LastColumn = 20;
    PrintSettings.FirstLine = 1;
    PrintSettings.FirstPageNumber = c.first_number;
    Fresh();
    ASSERT_TRUE(Format(c.text));
    EXPECT_EQ(Lines(), c.lines) << c.text;
  }
}

TEST_F(PagesTest, HeaderNumbersCountFromTheFirstPageNumber) {
  PageOf(4);
  PrintSettings.LastColumn = 10;
  PrintSettings.FirstPageNumber = 5;
  ASSERT_TRUE(Format("<tit=T>a\nb\nc\nd"));
  // The page that would follow the last line holds no text: it is not
  // begun, header and all.
  EXPECT_EQ(Pages(), (PageList{{"    T    5", "", "a", "b"}, {"    T    6", "", "c", "d"}}));
}

TEST_F(PagesTest, PageRange) {
  struct Case {
    int first, last;
    PageList pages;
    bool skipped;  // "IMPULAPG" and "IMIMPR" said
  } cases[] = {
      {1, 9999, {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"7"}}, false},
      // Nothing reaches the rough copy before the top of page 3.
      {3, 9999, {{"5", "6"}, {"7"}}, true},
      // Stops once page 2 is full: no further page is begun.
      {1, 2, {{"1", "2"}, {"3", "4"}}, false},
      {2, 3, {{"3", "4"}, {"5", "6"}}, true},
      {3, 2, {{}}, false},
  };
  for (const Case& c : cases) {
    PrintSettings = PrintSettingsRecord{};
    PrintSettings.FirstColumn = 1;
    PrintSettings.LastColumn = 20;
    PrintSettings.FirstLine = 1;
    PageOf(2);
    PrintSettings.FirstPage = c.first;
    PrintSettings.LastPage = c.last;
    Fresh();
    const size_t trace_before = Trace().size();
    ASSERT_TRUE(Format("1\n2\n3\n4\n5\n6\n7"));
    EXPECT_EQ(Pages(), c.pages) << c.first << ".." << c.last;
    const std::string trace = Trace().substr(trace_before);
    const size_t skipping = trace.find("message IMPULAPG");
    const size_t printing = trace.find("message IMIMPR");
    EXPECT_EQ(skipping != std::string::npos, c.first > 1);
    EXPECT_EQ(printing != std::string::npos, c.skipped);
    if (c.skipped) {
      EXPECT_LT(skipping, printing);
    }
  }
}

TEST_F(PagesTest, TheRestOfTheTextIsNotReadAfterTheLastPage) {
  PageOf(2);
  PrintSettings.LastPage = 1;
  const size_t trace_before = Trace().size();
  ASSERT_TRUE(Format("1\n2\n3\n<errado>"));
  EXPECT_EQ(Pages(), (PageList{{"1", "2"}}));
  EXPECT_EQ(Trace().substr(trace_before).find("IMFORINV"), std::string::npos);
  EXPECT_FALSE(PrintingOn());
}

TEST_F(PagesTest, PageBreakCommand) {
  struct Case {
    const char* text;
    PageList pages;
  } cases[] = {
      // On an empty page: no page is added.
      {"<p>abc", {{"abc"}}},
      {"abc<p>def", {{"abc"}, {"def"}}},
      {"abc\n<p>\ndef", {{"abc"}, {"def"}}},
      // Two in a row: the second one prints the paragraph end's empty line.
      {"abc<p><p>def", {{"abc"}, {""}, {"def"}}},
      // The end of the text puts out the paragraph end's empty line.
      {"abc<p>", {{"abc"}, {""}}},
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_TRUE(Format(c.text));
    EXPECT_EQ(Pages(), c.pages) << c.text;
  }
}

TEST_F(PagesTest, EscStopsTheCopyBetweenTokens) {
  PageOf(3);
  // Esc pressed while the line "2" is emitted; the next token is not read.
  SetEmitObserver([this](const EmitRecord& r) {
    pieces_.push_back({std::string(r.piece), r.style, r.x, r.y, r.printing});
    if (r.piece == "2") {
      const uint8_t esc = 27;
      QueueKeyBytes(&esc, 1);
    }
  });
  EXPECT_FALSE(Copies("1\n2\n3\n4\n5", 2));
  // What was emitted stays; the copy ends; the page break between copies
  // still follows.
  EXPECT_EQ(Printed(), "1\r\n2\r\n\f");
}

TEST_F(PagesTest, OtherKeysAreDropped) {
  const uint8_t keys[] = {'x', 13, 0, 27, 0, 59};
  ASSERT_TRUE(QueueKeyBytes(keys, sizeof keys));
  // A two-byte key whose code is 27 is not Esc.
  EXPECT_TRUE(Format("a b c d e"));
  EXPECT_EQ(Lines(), (TextLines{"a b c d e"}));
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(PagesTest, CopiesStartOnTheirOwnSheetWithTheirOwnPageCount) {
  PageOf(4);
  PrintSettings.LastColumn = 10;
  ASSERT_TRUE(Copies("<tit=T>a", 3));
  // Each copy's text ends inside the range: exactly two breaks between
  // the copies, each copy numbered from 1.
  const PageList copy = {{"    T    1", "", "a"}};
  EXPECT_EQ(Pages(), (PageList{copy[0], copy[0], copy[0]}));
  size_t breaks = 0;
  for (const auto& p : pieces_) breaks += p.printing && p.text == "\f";
  EXPECT_EQ(breaks, 2u);
}

TEST_F(PagesTest, CopyEndingAtTheLastPageOfTheRangeLeavesItsSheet) {
  PageOf(2);
  PrintSettings.LastPage = 1;
  ASSERT_TRUE(Copies("1\n2\n3\n4", 2));
  // The break between the copies comes while printing is off (the range is
  // over); the second copy still begins on a sheet of its own.
  EXPECT_EQ(Pages(), (PageList{{"1", "2"}, {"1", "2"}}));
  size_t printed_breaks = 0;
  for (const auto& p : pieces_) printed_breaks += p.printing && p.text == "\f";
  EXPECT_EQ(printed_breaks, 1u);
}

TEST_F(PagesTest, SettingsChangedByCommandsStayForTheNextCopy) {
  ASSERT_TRUE(Copies("a\nb<naf><el=2>", 2));
  // The first copy joins the lines; the second starts without joining.
  EXPECT_EQ(Pages(), (PageList{{"a b"}, {"a", "b"}}));
  EXPECT_EQ(PrintSettings.Spacing, 2);
  EXPECT_FALSE(PrintSettings.AutoFormat);
}

TEST_F(PagesTest, MarginTextAndStyleRuns) {
  PrintSettings.FirstColumn = 4;
  ASSERT_TRUE(Format("a <in>b<ii>c<fi>d<fn> e"));
  std::vector<std::pair<std::string, StyleValue>> runs;
  for (const auto& p : TextPieces()) runs.emplace_back(p.text, p.style);
  EXPECT_EQ(runs, (std::vector<std::pair<std::string, StyleValue>>{
                      {"   ", 0}, {"a ", 0}, {"b", 1}, {"c", 3}, {"d", 1}, {" e", 0}}));
}

TEST_F(PagesTest, FirstLineFarBelowTheLastOne) {
  PageOf(3);
  PrintSettings.FirstLine = 1000000000;
  ASSERT_TRUE(Format("a\nb"));
  // Only the top lines that fit are emitted. The page is full once they
  // are: a line goes below them, and the next line begins the next page.
  EXPECT_EQ(Pages(), (PageList{{"", "", "", "a"}, {"", "", "", "b"}}));
}

}  // namespace
