// SPDX-License-Identifier: GPL-3.0-or-later
// The text reader: tokens and line ends, and every format command with its
// reports.
#include "app/text_reader.h"

#include "app/format_run.h"
#include "app/line_filling.h"
#include "app/pages.h"
#include "console/screen.h"
#include "format_test_support.h"

namespace {

using formatting::FormatTest;

class TextReaderTest : public FormatTest {
 protected:
  // The tokens of `text` up to the end, written compactly: W(word),
  // B(number of blanks), C(command), E. Commands are carried out, since
  // paragraph ends change how the next line end reads.
  std::string Tokens(const std::string& text) {
    Start();
    Open(text);
    ResetTextReader();
    ForgetWrongCommands();
    context_ = RunContext(PrintSettings, PageMetrics);
    ResetLineFilling();
    ResetPages(context_);
    std::string out;
    for (int i = 0; i < 1000; ++i) {
      const Token t = NextToken(context_);
      if (!out.empty()) out += ' ';
      switch (t.kind) {
        case TokenKind::Word:
          out += "W(" + std::string(t.text) + ")";
          break;
        case TokenKind::Blanks:
          out += "B(" + std::to_string(t.text.size()) + ")";
          EXPECT_EQ(t.text, std::string(t.text.size(), ' '));
          break;
        case TokenKind::Command:
          out += "C(" + std::string(t.text) + ")";
          RunCommand(context_, t.text);
          break;
        case TokenKind::End:
          return out + "E";
      }
    }
    return out + " (no end)";
  }
};

TEST_F(TextReaderTest, TokensAndLineEnds) {
  struct Case {
    const char* text;
    bool auto_format;
    const char* tokens;
  } cases[] = {
      {"ab cd\nef", true, "W(ab) B(1) W(cd) B(1) W(ef) E"},
      {"ab\r\ncd\r\n", true, "W(ab) B(1) W(cd) C(NL) E"},
      // An indented line ends the paragraph and loses one blank.
      {"ab\n  cd", true, "W(ab) C(NL) B(1) W(cd) E"},
      {"ab\n cd", true, "W(ab) C(NL) W(cd) E"},
      // One NL for the paragraph end, one more for every empty line.
      {"ab\n\ncd", true, "W(ab) C(NL) C(NL) W(cd) E"},
      {"ab\n\n\ncd", true, "W(ab) C(NL) C(NL) C(NL) W(cd) E"},
      // A line that begins with a command continues the line before; the
      // line end still separates the words on either side of the command,
      // and a command alone on its line adds nothing.
      {"ab\n<IN>cd", true, "W(ab) C(IN) B(1) W(cd) E"},
      {"ab\n<IN><ii>cd", true, "W(ab) C(IN) C(II) B(1) W(cd) E"},
      {"ab\n<IN> cd", true, "W(ab) C(IN) B(1) W(cd) E"},
      {"ab\n<<cd", true, "W(ab) B(1) W(<cd) E"},
      {"ab\n<in>\ncd", true, "W(ab) C(IN) B(1) W(cd) E"},
      {"ab\n<in>\n\ncd", true, "W(ab) C(IN) C(NL) C(NL) W(cd) E"},
      {"ab\n<NL>cd", true, "W(ab) C(NL) W(cd) E"},
      {"ab\n<in>", true, "W(ab) C(IN) E"},
      {"\n<IN>ab", true, "C(IN) W(ab) E"},
      // Nothing added yet: the joining blank is empty.
      {"\nab", true, "B(0) W(ab) E"},
      {"<in>\nab", true, "C(IN) B(0) W(ab) E"},
      {"ab\n", true, "W(ab) C(NL) E"},
      {"ab\ncd\n\n", false, "W(ab) C(NL) W(cd) C(NL) C(NL) E"},
      // "NL" swallows the line end right after it, and only that.
      {"ab<nl>\ncd", true, "W(ab) C(NL) W(cd) E"},
      {"ab<NL>cd", true, "W(ab) C(NL) W(cd) E"},
      {"ab<NL>\n\ncd", true, "W(ab) C(NL) B(0) W(cd) E"},
      {"ab<NL>\n\n\ncd", true, "W(ab) C(NL) C(NL) C(NL) W(cd) E"},
      {"a<<b", true, "W(a) W(<) W(b) E"},
      {"a\tb\x0C"
       "c\xE9",
       true,
       "W(a\tb\x0C"
       "c\xE9) E"},
      // Normalised: outer blanks go, the name is upper case, the value keeps
      // its case; an unclosed command ends at its line end or the text end.
      {"< ms = 5 >", true, "C(MS = 5) E"},
      {"<tit=  Meu T\xEDtulo>", true, "C(TIT=  Meu T\xEDtulo) E"},
      {"<in\nab", true, "C(IN) W(ab) E"},
      {"x<fn", true, "W(x) C(FN) E"},
      {"x<", true, "W(x) C() E"},
      // The character after "<" belongs to the command whatever it is, a
      // line end too: the command then runs to the end of the next line.
      {"a<\nb c\nd", true, "W(a) C(\nB C) W(d) E"},
      {"<>a>", true, "C(>A) E"},
  };
  for (const Case& c : cases) {
    PrintSettings.AutoFormat = c.auto_format;
    EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
  }
}

TEST_F(TextReaderTest, LongRunsComeInPiecesOfOneLine) {
  const std::string word(600, 'x');
  EXPECT_EQ(Tokens(word + " y"), "W(" + std::string(255, 'x') + ") W(" + std::string(255, 'x') +
                                     ") W(" + std::string(90, 'x') + ") B(1) W(y) E");
  EXPECT_EQ(Tokens("a" + std::string(1000, ' ') + "b"), "W(a) B(255) W(b) E");
  const std::string title = "<TIT=" + std::string(400, 't') + ">x";
  EXPECT_EQ(Tokens(title), "C(TIT=" + std::string(251, 't') + ") W(x) E");
}

// What the screen shows, row by row.
std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) text += char(ScreenChar(column, row));
    text += '\n';
  }
  return text;
}

struct CommandCase {
  const char* text;
  bool reported;
  // Checked after the run; returns a description of what is wrong.
  std::string (*check)(const RunContext&);
};

std::string Expect(bool ok, const char* what) {
  return ok ? "" : what;
}

TEST_F(TextReaderTest, CommandTable) {
  const CommandCase cases[] = {
      {"<ms=5>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 5, "FirstLine 5");
       }},
      {"<MS=0>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 1, "FirstLine 1");
       }},
      {"<MS=-3>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 1, "FirstLine 1");
       }},
      {"<MS=3x>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 3, "FirstLine 3");
       }},
      {"<MS= +7>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 7, "FirstLine 7");
       }},
      {"<MS>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 1, "FirstLine 1");
       }},
      {"<MS=>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 1, "FirstLine 1");
       }},
      {"<MS =5>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 2, "FirstLine unchanged");
       }},
      {"<MS=99999999999>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.FirstLine == 999, "held at the last line a page has");
       }},
      {"<mi=10>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.LastLine == 10 &&
                           PageMetrics.BottomY == 9 * PageMetrics.TextLineHeight + PageMetrics.TopY,
                       "LastLine 10 and BottomY");
       }},
      // 56 lines one and a half apart do not fit on A4: the page holds
      // the last line that does, and LastLine stays.
      {"<el=2>", false,
       []([[maybe_unused]] const RunContext& s) {
         const int last = LastLineOnPaper();
         if (PrintSettings.LastLine != 56 || last >= 56) return Expect(false, "LastLine kept");
         const int tlh = PageMetrics.TextLineHeight;
         const int bottom = (last - 1) * tlh * 3 / 2 + PageMetrics.TopY;
         return Expect(PrintSettings.Spacing == 2 && PageMetrics.BottomY == bottom &&
                           bottom + tlh <= PageMetrics.AreaHeight &&
                           bottom + tlh * 3 / 2 + tlh > PageMetrics.AreaHeight,
                       "Spacing 2 and BottomY on the paper");
       }},
      {"<EL=7>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.Spacing == 7, "Spacing 7");
       }},
      {"<me=5><md=30>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.LeftMargin == 5 && s.RightMargin == 30, "margins 5 and 30");
       }},
      {"<tit=  Meu T\xEDtulo>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.Title == "Meu T\xEDtulo" && s.TitleOn, "title without blanks, case kept");
       }},
      {"<TIT>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.Title.empty() && s.TitleOn, "empty title");
       }},
      {"<TIT Meu>", true,
       []([[maybe_unused]] const RunContext& s) { return Expect(!s.TitleOn, "no title"); }},
      {"<TIT=a><NTIT>", false,
       []([[maybe_unused]] const RunContext& s) { return Expect(!s.TitleOn, "title off"); }},
      {"<nal><nss><naf>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(
             !PrintSettings.Justify && !PrintSettings.Hyphenate && !PrintSettings.AutoFormat,
             "all off");
       }},
      {"<nal><nss><naf><al><ss><af>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(PrintSettings.Justify && PrintSettings.Hyphenate && PrintSettings.AutoFormat,
                       "all on again");
       }},
      {"<in><ii><is><iso><isu>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.CurrentStyle == 31, "all five bits");
       }},
      {"<in><ii><is><iso><isu><fn><fs><fsu>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.CurrentStyle == (2 | 8), "italic and superscript");
       }},
      {"<in><ce4>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.CurrentStyle == 0x0401, "colour 4, bold kept");
       }},
      {"<ce4><ce0>", false,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.CurrentStyle == 0, "colour 0");
       }},
      {"<ce8>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.CurrentStyle == 0, "no colour");
       }},
      {"<ce>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.CurrentStyle == 0, "no colour");
       }},
      {"<frod>", true,
       []([[maybe_unused]] const RunContext& s) { return Expect(!s.FootnoteMode, "no footnote"); }},
      {"<irod><irod>", true,
       []([[maybe_unused]] const RunContext& s) {
         return Expect(s.FootnoteMode, "in a footnote");
       }},
      {"<xyz>", true, []([[maybe_unused]] const RunContext& s) { return std::string(); }},
      {"<  >", false, []([[maybe_unused]] const RunContext& s) { return std::string(); }},
      {"<=5>", false, []([[maybe_unused]] const RunContext& s) { return std::string(); }},
  };
  for (const CommandCase& c : cases) {
    PrintSettings = PrintSettingsRecord{};
    const size_t trace_before = Trace().size();
    ASSERT_TRUE(Format(c.text)) << c.text;
    const std::string trace = Trace().substr(trace_before);
    EXPECT_EQ(trace.find("message IMFORINV") != std::string::npos, c.reported) << c.text << trace;
    EXPECT_EQ(c.check(context_), "") << c.text;
  }
}

TEST_F(TextReaderTest, WrongCommandIsWrittenAndSpelled) {
  ClearScreen();
  const size_t trace_before = Trace().size();
  ASSERT_TRUE(Format("a<Tit Meu>b"));
  const std::string trace = Trace().substr(trace_before);
  EXPECT_NE(trace.find("message IMFORINV Comando de formato errado: "), std::string::npos);
  // The token as normalised, spelled one character at a time.
  EXPECT_NE(trace.find("char T\nchar I\nchar T\nchar  \nchar M\nchar E\nchar U\n"),
            std::string::npos)
      << trace;
  const std::string screen = ScreenText();
  EXPECT_NE(screen.find("Comando de formato errado: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("TIT MEU"), std::string::npos) << screen;
  // Formatting goes on: both letters are printed.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab"}));
}

// Thousands of wrong commands are not said one by one: the first five are,
// each with its line, and the end of the job says how many more there were;
// the next copies, of the same text, say none of them.
TEST_F(TextReaderTest, WrongCommandsAreSaidUpToFiveThenCounted) {
  std::string text = "primeira linha\n\n<XYZ> no começo\n";
  for (int i = 0; i < 200; ++i) text += "palavra <Q" + std::to_string(i) + ">\n";
  const size_t before = Trace().size();
  ASSERT_TRUE(Format(text));
  std::string trace = Trace().substr(before);
  auto count = [](const std::string& t, const std::string& what) {
    size_t n = 0;
    for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(trace, "message IMFORINV"), 5u) << trace;
  EXPECT_NE(trace.find("speak na linha 3\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("speak na linha 7\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("speak na linha 8\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("IMFORMAI"), std::string::npos) << "said before the end: " << trace;
  const size_t end = Trace().size();
  SayWrongCommandsLeft();
  trace = Trace().substr(end);
  EXPECT_NE(trace.find("message IMFORMAI"), std::string::npos) << trace;
  EXPECT_NE(trace.find("speak 196\n"), std::string::npos) << trace;

  // A second copy says nothing of them.
  const size_t second = Trace().size();
  Fresh();
  HoldWrongCommands();
  Open(text);
  ASSERT_TRUE(FormatRun());
  SayWrongCommandsLeft();
  EXPECT_EQ(Trace().substr(second).find("IMFOR"), std::string::npos);
}

TEST_F(TextReaderTest, FootnoteMarginsScaleWithTheFontSizes) {
  struct Case {
    int font, footnote_font, left, right;
    int scaled_left, scaled_right;
  } cases[] = {
      {12, 10, 5, 70, 6, 84},
      // Halves go to the even neighbour.
      {12, 8, 3, 7, 4, 10},
      {12, 8, 5, 9, 8, 14},
      // No ratio to a footnote size of 0: the margins stay.
      {12, 0, 5, 70, 5, 70},
  };
  for (const Case& c : cases) {
    PrintSettings.FontSize = c.font;
    PrintSettings.FootnoteFontSize = c.footnote_font;
    Start();
    ResetTextReader();
    RunContext& s = context_ = RunContext(PrintSettings, PageMetrics);
    ResetLineFilling();
    ResetPages(s);
    Open("<me=" + std::to_string(c.left) + "><md=" + std::to_string(c.right) + ">ab<irod>");
    FinishedLines lines;
    RunCommand(s, NextToken(s).text);
    RunCommand(s, NextToken(s).text);
    AppendWord(s, NextToken(s).text, lines);
    RunCommand(s, NextToken(s).text);
    EXPECT_TRUE(s.FootnoteMode);
    EXPECT_EQ(s.LeftMargin, c.scaled_left) << c.footnote_font;
    EXPECT_EQ(s.RightMargin, c.scaled_right) << c.footnote_font;
    EXPECT_EQ(s.SavedLeftMargin, c.left);
    EXPECT_EQ(s.SavedRightMargin, c.right);
    RunCommand(s, "FROD");
    EXPECT_EQ(s.LeftMargin, c.left);
    EXPECT_EQ(s.RightMargin, c.right);
  }
}

TEST_F(TextReaderTest, FootnoteKeepsAndRestoresTheBodyStyle) {
  Start();
  Open("");
  ResetTextReader();
  RunContext& s = context_ = RunContext(PrintSettings, PageMetrics);
  ResetLineFilling();
  ResetPages(s);
  RunCommand(s, "IN");
  RunCommand(s, "CE2");
  RunCommand(s, "IROD");
  EXPECT_EQ(s.CurrentStyle, 0);
  RunCommand(s, "II");
  RunCommand(s, "FROD");
  EXPECT_EQ(s.CurrentStyle, 0x0201);
}

}  // namespace

namespace {

TEST_F(TextReaderTest, UTF8AndCP1252TextsPrintAlike) {
  // "coração" and "Título" in both encodings, and a character CP1252 lacks.
  const std::string utf8 = "<tit=T\xC3\xADtulo>cora\xC3\xA7\xC3\xA3o \xE2\x82\xAC \xE2\x88\x9A";
  const std::string cp1252 = "<tit=T\xEDtulo>cora\xE7\xE3o \x80 ?";
  ASSERT_TRUE(Format(utf8));
  const std::string from_utf8 = Printed();
  Fresh();
  ASSERT_TRUE(Format(cp1252));
  EXPECT_EQ(Printed(), from_utf8);
  EXPECT_NE(from_utf8.find("cora\xE7\xE3o \x80 ?"), std::string::npos);
  EXPECT_NE(from_utf8.find("T\xEDtulo"), std::string::npos);
}

// A UTF-8 text with a few bytes that are not UTF-8 is still read as UTF-8,
// each stray byte as its CP1252 character; characters CP1252 lacks print as
// their look-alikes, or "?" (and are counted) when they have none.
TEST_F(TextReaderTest, StrayBytesAndMissingCharacters) {
  struct Case {
    std::string text, printed;
  } cases[] = {
      // A stray "ç" (0xE7, which begins a 3-byte sequence) among UTF-8.
      {"a\xC3\xA7\xC3\xA3o \xE7 n\xC3\xA3o", "a\xE7\xE3o \xE7 n\xE3o"},
      // A stray lead byte right before a real sequence loses nothing after it.
      {"\xC3\xA9 \xE2\xC3\xA9", "\xE9 \xE2\xE9"},
      // A cut sequence at the end, and stray continuation bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x\x80\x81y \xE2\x82",
       "\xE9\xE9\xE9\xE9\xE9 x\x80\x81y \xE2\x82"},
      // More stray bytes than UTF-8: the text is CP1252.
      {"\xE7\xE3\xE9 \xC3\xA7", "\xE7\xE3\xE9 \xC3\xA7"},
      // Look-alikes: ligature, minus, arrow, comparison sign; none begins a
      // format command, so "≤" has none.
      {"\xEF\xAC\x81m \xE2\x88\x92"
       "1 \xE2\x86\x92 a\xE2\x89\xA5"
       "b c\xE2\x89\xA4"
       "d",
       "fim -1 -> a>=b c?d"},
      // Nothing like it: "?".
      {"\xCE\xB1 \xC3\xA9", "? \xE9"},
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_TRUE(Format(c.text)) << c.text;
    EXPECT_NE(Printed().find(c.printed), std::string::npos)
        << "text " << c.text << " printed " << Printed();
  }
}

TEST_F(TextReaderTest, StrayBytesAndMissingCharactersAreSaidOnce) {
  Fresh();
  const size_t before = Trace().size();
  Open("linha um\nlinha dois \xE7 \xC3\xA9\xC3\xA9\xC3\xA9\n\xCE\xB1 \xE2\x86\x90 \xE7 \xCE\xB2\n");
  SayTextFindings();
  const std::string trace = Trace().substr(before);
  EXPECT_NE(trace.find("message IMNAOUTF"), std::string::npos) << trace;
  EXPECT_NE(trace.find("speak 2, o primeiro na linha 2"), std::string::npos) << trace;
  EXPECT_NE(trace.find("message IMSEMCAR"), std::string::npos) << trace;
  EXPECT_NE(trace.find("speak 3; o primeiro, U+03B1, na linha 3"), std::string::npos) << trace;
  // A clean text says nothing.
  const size_t clean = Trace().size();
  Open("cora\xC3\xA7\xC3\xA3o\n");
  SayTextFindings();
  EXPECT_EQ(Trace().substr(clean), "");
}

}  // namespace

namespace {

// A file that opens but cannot be read (reading /proc/self/mem at offset 0
// fails) is refused when it is opened, as the whole text is read then to
// learn its encoding: nothing of it is ever formatted.
TEST_F(TextReaderTest, AFileThatCannotBeReadIsRefusedWhenOpened) {
  EXPECT_FALSE(OpenInputFile("/proc/self/mem"));
  EXPECT_EQ(InputOpenFault(), InputFault::kReadError);
  EXPECT_EQ(ReadInputByte(), -1);
}

// Arguments at the ends of int used to overflow the page arithmetic: the run
// then looped, filled the rough copy with line ends and lost the footnote.
// Each is held in its range and said, and the footnote is printed.
TEST_F(TextReaderTest, ArgumentsAtTheLimitsAreHeldAndTheFootnoteKept) {
  const struct {
    const char* command;
    const char* name;
    int PrintSettingsRecord::*field;
    int held;
  } cases[] = {
      // Held at 999; the page holds the last line that A4 takes at 12 points.
      {"<MI=2147483647>", "MI", &PrintSettingsRecord::LastLine, 999},
      {"<EL=2147483647>", "EL", &PrintSettingsRecord::Spacing, 99},
      {"<MS=2147483647>", "MS", &PrintSettingsRecord::FirstLine, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    PrintSettings = PrintSettingsRecord{};
    PrintSettings.FirstColumn = 1;
    PrintSettings.LastColumn = 40;
    Fresh();
    const size_t trace_before = Trace().size();
    ASSERT_TRUE(Format(std::string(c.command) + "Texto<IROD>A nota.<FROD> e mais texto.\n"));
    EXPECT_EQ(PrintSettings.*c.field, c.held);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("A nota."), std::string::npos) << "the footnote was lost";
    EXPECT_LT(printed.size(), 400000u) << "the page was filled with line ends";
    const std::string trace = Trace().substr(trace_before);
    EXPECT_NE(trace.find(std::string("speak ") + c.name + ": 2147483647 fora dos limites"),
              std::string::npos);
  }
}

}  // namespace
