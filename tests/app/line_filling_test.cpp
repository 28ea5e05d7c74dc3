// SPDX-License-Identifier: GPL-3.0-or-later
// Line filling: cuts, syllable division, justification, centring, styles
// that move with their characters, and lines that would pass the capacity.
#include "app/line_filling.h"

#include <set>

#include "format_test_support.h"

namespace {

using formatting::FormatTest;
using TextLines = std::vector<std::string>;

class LineFillingTest : public FormatTest {
 public:
  // TextLines of `text` formatted `width` columns wide, no margin.
  TextLines Fill(const std::string& text, int width, bool justify = true, bool hyphenate = false) {
    PrintSettings.LastColumn = width;
    PrintSettings.Justify = justify;
    PrintSettings.Hyphenate = hyphenate;
    Fresh();
    EXPECT_TRUE(Format(text));
    return this->Lines();
  }
};

TEST_F(LineFillingTest, CutsJustifiesAndCentres) {
  struct Case {
    const char* text;
    int width;
    bool justify, hyphenate;
    TextLines lines;
  } cases[] = {
      // Cut after the first word; one word alone is not widened.
      {"abcd efghijk x", 10, true, false, {"abcd", "efghijk x"}},
      // With syllables: "formada" divided before its "m", the line widened.
      {"sala formada x", 10, true, true, {"sala  for-", "mada x"}},
      {"sala formada x", 10, false, true, {"sala", "formada x"}},
      // Gaps widened from the right: 2 on the left, 3 on the right.
      {"aaa bbb ccc dddd", 14, true, false, {"aaa  bbb   ccc", "dddd"}},
      {"aaa bbb ccc dddd", 14, false, false, {"aaa bbb ccc", "dddd"}},
      {"a b c d e f g h i j k l m", 9, true, false, {"a b c d e", "f g h i j", "k l m"}},
      {"a b c d ef g h i j", 9, true, false, {"a b  c  d", "ef g h  i", "j"}},
      // A line that ends at the width with its blank is not cut; it is
      // justified back to the width and the next line starts empty.
      {"abc def x", 8, true, false, {"abc  def", "x"}},
      // A word longer than the width is cut at the width, with a hyphen
      // when the next letter is a consonant that may begin a syllable.
      {"abcdefgh x", 5, true, false, {"abcde-", "fgh x"}},
      {"abcdeaaa x", 5, true, false, {"abcde", "aaa x"}},
      // The indent of a paragraph is kept and never widened.
      {"ab cd\n   ef gh ij kl", 8, true, false, {"ab cd", "  ef  gh", "ij kl"}},
      // Centred: the extra blank is on the right; every line, the last too.
      {"<c>abc", 11, true, false, {"    abc"}},
      {"<c>abc", 10, true, false, {"   abc"}},
      {"<me=3><c>abc", 11, true, false, {"     abc"}},
      {"<c>aaa bbb ccc ddd\nxx", 9, true, false, {" aaa bbb", " ccc ddd", "   xx"}},
      // The paragraph end clears centring.
      {"<c>ab<nl>cd", 10, true, false, {"    ab", "cd"}},
      // A paragraph end with nothing pending prints an empty line.
      {"a<nl><nl>b", 10, true, false, {"a", "", "b"}},
      {"a\n\nb", 10, true, false, {"a", "", "b"}},
      // "NL" at the end of a line joined to the next: one line end.
      {"ab<nl>\ncd", 10, true, false, {"ab", "cd"}},
      // With the lines joined, three words of two lines with single blanks.
      {"um dois\ntres", 40, true, false, {"um dois tres"}},
      {"um dois\n  tres", 40, true, false, {"um dois", " tres"}},
      // A line end before a command still separates the words around it.
      {"fim<in>\n<fn>mais", 40, true, false, {"fim mais"}},
      {"fim\n<in>\nmais", 40, true, false, {"fim mais"}},
      {"a<<b", 40, true, false, {"a<b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(c.text, c.width, c.justify, c.hyphenate), c.lines) << c.text;
  }
}

// Every division the syllable rule allows in `word`: the first lines that
// are shorter than the width, over all widths. A "." keeps the word from
// being followed by a blank, which would always be the better cut.
std::set<std::string> Divisions(LineFillingTest& test, const std::string& word, bool justify) {
  std::set<std::string> found;
  for (int width = 2; width <= static_cast<int>(word.size()); ++width) {
    PrintSettings.LastColumn = width;
    PrintSettings.Justify = justify;
    PrintSettings.Hyphenate = true;
    const TextLines lines = test.Fill(word + ".", width, justify, true);
    if (!lines.empty() && static_cast<int>(lines[0].size()) < width) found.insert(lines[0]);
  }
  return found;
}

TEST_F(LineFillingTest, SyllableDivision) {
  struct Case {
    const char* word;
    std::set<std::string> divisions;
  } cases[] = {
      {"formatada", {"for-", "forma-", "formata-"}},
      // Between the two "s", before the last "r", never before the first "s".
      {"impressora", {"impres-", "impresso-"}},
      // A lower-case "h" never begins a syllable; an upper-case one does.
      {"Tamanho", {"Ta-"}},
      {"TAMANHO", {"TA-", "TAMAN-"}},
      {"cora\xE7\xE3o", {"co-", "cora-"}},
      // Doubled consonants part between the two; accented vowels end and
      // follow a syllable like plain ones.
      {"carro", {"car-"}},
      {"guerra", {"guer-"}},
      {"p\xE1ssaro", {"p\xE1s-", "p\xE1ssa-"}},
      {"impress\xE3o", {"impres-"}},
      // Never fewer than two letters on either side of the hyphen.
      {"a\xE7\xE3o", {}},
      {"apoiado", {"apoia-"}},
      {"(apoiado)", {"(apoia-"}},
      {"transporte", {"trans-", "transpor-"}},
      {"obst\xE1"
       "culo",
       {"obs-", "obst\xE1-",
        "obst\xE1"
        "cu-"}},
      {"kiwi", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Divisions(*this, c.word, true), c.divisions) << c.word;
    EXPECT_EQ(Divisions(*this, c.word, false), std::set<std::string>{}) << c.word;
  }
}

TEST_F(LineFillingTest, StylesMoveWithTheirCharacters) {
  struct Run {
    std::string text;
    StyleValue style;
    bool operator==(const Run&) const = default;
  };
  auto runs = [this] {
    std::vector<Run> out;
    for (const auto& p : TextPieces()) out.push_back({p.text, p.style});
    return out;
  };
  Fill("aa <in>bb<fn> cc dddddd", 10);
  EXPECT_EQ(runs(), (std::vector<Run>{{"aa  ", 0}, {"bb", 1}, {"  cc", 0}, {"dddddd", 0}}));
  Fill("<c><ii>ab", 10);
  EXPECT_EQ(runs(), (std::vector<Run>{{"    ", 0}, {"ab", 2}}));
  // The hyphen takes the style of the letter it stands for.
  Fill("<ce4><is>formatada.", 7, true, true);
  EXPECT_EQ(runs(), (std::vector<Run>{{"forma-", 0x0404}, {"tada.", 0x0404}}));
  // A new run where only the colour changes.
  Fill("a<ce1>b<ce0>c", 10);
  EXPECT_EQ(runs(), (std::vector<Run>{{"a", 0}, {"b", 0x0100}, {"c", 0}}));
}

// Addresses, e-mails and tokens with digits are cut only where they must
// be, at the width, and without a hyphen; words around them divide as ever.
TEST_F(LineFillingTest, WhatIsNotAWordIsNeverDivided) {
  const std::string piece =
      "pe\xE7"
      "a";
  struct Case {
    std::string text;
    int width;
    TextLines lines;
  } cases[] = {
      {"veja em https://acessibilidade.gov.br hoje",
       30,
       {"veja" + std::string(24, ' ') + "em", "https://acessibilidade.gov.br", "hoje"}},
      {"veja em www.acessibilidade.gov hoje",
       28,
       {"veja" + std::string(22, ' ') + "em", "www.acessibilidade.gov hoje"}},
      {"escreva fulano@acessibilidade.org hoje", 30, {"escreva", "fulano@acessibilidade.org hoje"}},
      {piece + " ABC123defesa hoje", 15, {piece, "ABC123defesa", "hoje"}},
      // Longer than the line: cut at the width, no hyphen added to it.
      {"https://www.acessibilidade.gov.br/paginas",
       20,
       {"https://www.acessibi", "lidade.gov.br/pagina", "s"}},
      // An ordinary word beside it still divides.
      {"sala formada x", 10, {"sala  for-", "mada x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill(c.text, c.width, true, true), c.lines) << c.text;
}

// A tab is blanks up to the next multiple of 8 columns of the line, the
// indent included; like a blank run it may end the line.
TEST_F(LineFillingTest, TabsReachTheNextTabStop) {
  struct Case {
    const char* text;
    int width;
    TextLines lines;
  } cases[] = {
      {"Tab\taqui", 40, {"Tab     aqui"}},
      {"\tum\tdois\tx", 40, {"        um      dois    x"}},
      {"12345678\tx", 40, {"12345678        x"}},
      {"ab\t\tc", 40, {"ab              c"}},
      {"<me=3><nl>ab\tc", 40, {"  ab    c"}},
      // The line is full at the tab: the word after it begins the next.
      {"abcdef\tghi", 10, {"abcdef", "ghi"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill(c.text, c.width, false), c.lines) << c.text;
}

// Letters of the text in order, hyphens of divided words left out.
std::string Letters(const TextLines& lines) {
  std::string out;
  for (const std::string& line : lines) {
    for (char c : line)
      if (c != ' ') out += c;
    if (!line.empty() && line.back() == '-') out.pop_back();
  }
  return out;
}

TEST_F(LineFillingTest, LinesNeverPassTheCapacityNorLoseText) {
  const std::string word(1000, 'a');
  struct Case {
    std::string text;
    int width;
    size_t longest;
  } cases[] = {
      // A word far longer than the line, at an ordinary width and at one
      // beyond the capacity.
      {word + " b", 70, 70},
      {"<md=400>" + word + " b", 70, 254},
      {"<md=400>" + std::string(200, 'c') + " " + word, 70, 254},
      // Words of a paragraph wider than a line can be.
      {"<md=300><nal>" +
           [] {
             std::string t;
             for (int i = 0; i < 200; ++i) t += "palavra ";
             return t;
           }(),
       70, 247},
      // A left margin beyond the right one leaves one column for text.
      // (a word cut at the width gets its hyphen one column further).
      {"x<nl><me=50><md=40>abc de", 70, 41},
      {"x<nl><me=300>abc de", 70, 71},
      // A margin set in the middle of a long line.
      {std::string(250, 'e') + "<me=200><md=210> fgh ij", 70, 210},
  };
  // A font small enough for lines of the whole capacity to fit on the paper.
  PrintSettings.FontSize = 3;
  for (const Case& c : cases) {
    const TextLines lines = Fill(c.text, c.width, true, true);
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    EXPECT_EQ(longest, c.longest) << c.text.substr(0, 40);
    std::string expected;
    for (size_t i = 0; i < c.text.size(); ++i) {
      if (c.text[i] == '<')
        i = c.text.find('>', i);
      else if (c.text[i] != ' ')
        expected += c.text[i];
    }
    EXPECT_EQ(Letters(lines), expected) << c.text.substr(0, 40);
  }
}

TEST_F(LineFillingTest, WordsStaySeparatedAtTheCapacity) {
  struct Case {
    const char* commands;
    std::string blanks;
  } cases[] = {
      {"<md=300><nal>", " "},
      {"<md=300>", " "},
      {"<md=300><nal>", std::string(300, ' ')},
      {"<md=254>", "  "},
  };
  for (const Case& c : cases) {
    std::string text = c.commands;
    for (int i = 0; i < 200; ++i) text += "palavra" + c.blanks;
    int words = 0;
    for (const std::string& line : Fill(text, 70)) {
      EXPECT_LE(line.size(), 254u);
      std::istringstream in(line);
      for (std::string w; in >> w; ++words) ASSERT_EQ(w, "palavra") << c.commands;
    }
    EXPECT_EQ(words, 200) << c.commands;
  }
}

TEST_F(LineFillingTest, MarginsComeFromTheCommands) {
  // The first line of the run exists from its start, with the indent of
  // that moment; later lines take the new one.
  EXPECT_EQ(Fill("<me=3><md=12>x<nl>aaa bbb ccc ddd", 40),
            (TextLines{"x", "  aaa    bbb", "  ccc ddd"}));
  PrintSettings.FirstColumn = 4;
  EXPECT_EQ(Fill("aaa bbb ccc", 12), (TextLines{"   aaa   bbb", "   ccc"}));
}

// At 12 points on A4 the paper takes 79 columns of text: however wide "MD"
// asks for, a line (with the hyphen of a cut word) ends inside them, and so
// does a footnote line in its smaller font, whose columns are counted in its
// own width.
TEST_F(LineFillingTest, LinesEndInsideThePaper) {
  const std::string word(300, 'b');
  struct Case {
    std::string text;
    size_t longest;
  } cases[] = {
      {"<md=400>" + word, 79},
      {"<md=400><nal>" +
           [] {
             std::string t;
             for (int i = 0; i < 40; ++i) t += "palavra ";
             return t;
           }(),
       71},
      {"<md=60>" + word, 61},
  };
  PrintSettings.FirstColumn = 1;
  for (const Case& c : cases) {
    const TextLines lines = Fill(c.text, 78, true, false);
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    EXPECT_EQ(longest, c.longest) << c.text.substr(0, 20);
    EXPECT_LE(static_cast<int>(longest) * PageMetrics.CharWidth, PageMetrics.AreaWidth);
  }
  EXPECT_GT(ColumnsThatFit(true), ColumnsThatFit(false));
  PrintSettings.FirstColumn = 10;
  EXPECT_EQ(ColumnsThatFit(false), 79 - 9);
}

// The line filling alone, as any layout of the text uses it: tokens in,
// finished lines with their styles out, no printer and nothing emitted.
TEST(LineFillingAlone, TokensInFinishedLinesOut) {
  size_t emitted = 0;
  SetEmitObserver([&emitted](const EmitRecord&) { ++emitted; });
  PrintSettingsRecord settings;
  PageMetricsRecord page;
  settings.Justify = true;
  settings.Hyphenate = true;
  struct Case {
    bool footnote;
    int right_margin, footnote_columns;
    std::vector<std::string> texts;
    std::vector<std::vector<StyleValue>> styles;
  } cases[] = {
      {false,
       12,
       80,
       {"Um     texto", "formatado", "aqui"},
       {{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, std::vector<StyleValue>(9, 0), {0, 0, 0, 0}}},
      // Inside a footnote the footnote font's columns hold the width.
      {true,
       12,
       6,
       {"Um", "texto", "for-", "ma-", "tado", "aqui"},
       {{0, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    ResetLineFilling();
    RunContext context(settings, page);
    context.RightMargin = c.right_margin;
    context.FootnoteMode = c.footnote;
    context.FootnoteColumns = c.footnote_columns;
    FinishedLines lines;
    auto feed = [&](TokenKind kind, std::string_view text, StyleValue style = 0) {
      context.CurrentStyle = style;
      FillToken(context, Token{text, kind}, lines);
    };
    feed(TokenKind::Word, "Um");
    feed(TokenKind::Blanks, " ");
    feed(TokenKind::Word, "texto", kStyleBold);
    feed(TokenKind::Blanks, " ");
    feed(TokenKind::Word, "formatado");
    feed(TokenKind::Blanks, " ");
    feed(TokenKind::Word, "aqui");
    feed(TokenKind::End, "");
    std::vector<std::string> texts;
    std::vector<std::vector<StyleValue>> styles;
    for (const FinishedLine& line : lines) {
      texts.push_back(line.text);
      styles.push_back(line.styles);
    }
    EXPECT_EQ(texts, c.texts) << c.footnote;
    EXPECT_EQ(styles, c.styles) << c.footnote;
    EXPECT_TRUE(context.AtParagraphStart);
  }
  EXPECT_EQ(emitted, 0u);
  SetEmitObserver({});
}

}  // namespace
