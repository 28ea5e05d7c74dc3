// SPDX-License-Identifier: GPL-3.0-or-later
// Texts formatted and printed on the PDF destination, as the program does
// it: the rough copy and the PDF read back with the poppler tools show what
// the reader gets on paper.
#include <algorithm>

#include "platform/text.h"
#include "tests/app/format_print_support.h"

namespace {

using formatting::FormatPrintTest;
using formatting::kMarginPt;
using formatting::kPtPerDot;
using formatting::PageList;
using formatting::TextLines;

// Lines "<prefix>1".."<prefix>n", one line of print each (AutoFormat off).
std::string Numbered(const std::string& prefix, int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// A spacing that passes the paper holds the page to it only while it is in
// effect: after "EL=3" ... "EL=1" the pages hold their 56 lines again, the
// second copy is laid out as the first, and the fit is said once.
TEST_F(FormatPrintTest, ASpacingPastThePaperHoldsThePageOnlyWhileInEffect) {
  ASSERT_TRUE(PrinterStart("medida"));
  PrintSettings.Spacing = 3;
  RecomputeBottomY();
  const int double_lines = LastLineOnPaper();
  PrinterAbandon();
  PrintSettings.Spacing = 1;
  ASSERT_LT(double_lines, 56);

  const std::string text = "<NAF><EL=3>" + Numbered("d", double_lines) + "<EL=1>" +
                           Numbered("s", 112) + "<EL=3>" + Numbered("e", 3) + "<EL=1>fim";
  const size_t trace_before = Trace().size();
  const std::string pdf = Print(text, 2);
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(PrintSettings.LastLine, 56);

  const PageList rough = RoughPages();
  // Per copy: the double-spaced page, two full pages, then the second
  // passage, which starts a page and holds it to the paper while it lasts.
  const std::vector<size_t> copy = {static_cast<size_t>(double_lines), 56, 56, 4};
  std::vector<size_t> counts;
  for (const TextLines& page : rough) counts.push_back(page.size());
  std::vector<size_t> want = copy;
  want.insert(want.end(), copy.begin(), copy.end());
  EXPECT_EQ(counts, want);
  ASSERT_EQ(rough.size(), 8u);
  EXPECT_EQ(rough[4], rough[0]);
  EXPECT_EQ(rough[5], rough[1]);
  EXPECT_EQ(rough[2].back(), "s112");

  // The paper holds the same lines, page by page, and all of them inside
  // its margins.
  const auto pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), rough.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    TextLines words;
    for (const auto& w : pages[p]) words.push_back(w.text);
    EXPECT_EQ(words, rough[p]) << "page " << p + 1;
  }
  ExpectOnPaper(pdf);
  // Double spacing: two text line heights (113 dots) between lines.
  EXPECT_NEAR(pages[0][1].y_max - pages[0][0].y_max, 2 * 113 * kPtPerDot, 0.05);
  EXPECT_NEAR(pages[1][1].y_max - pages[1][0].y_max, 113 * kPtPerDot, 0.05);

  const std::string trace = Trace().substr(trace_before);
  size_t said = 0;
  for (size_t at = 0; (at = trace.find("message IMPAPLIN", at)) != std::string::npos; ++at) ++said;
  EXPECT_EQ(said, 1u) << trace;
  EXPECT_NE(trace.find("page-fitted " + std::to_string(double_lines) + " 40"), std::string::npos);
}

// A footnote line whose characters change style is drawn on the footnote
// font's columns: every word where its column puts it, none past the
// paper's edge.
TEST_F(FormatPrintTest, StyledFootnoteLinesStayOnTheirColumns) {
  PrintSettings.FirstColumn = 9;
  PrintSettings.LastColumn = 78;
  const std::string line =
      "Nota com negrito, vermelho, italico, sublinhado e alto ate a margem do papel.";
  const std::string styled =
      "Nota com <IN>negrito<FN>, <CE4>vermelho<CE0>, <II>italico<FI>, <IS>sublinhado<FS> e "
      "<ISO>alto<FSO> ate a margem do papel.";
  const std::string pdf = Print("Corpo do texto.<IROD>" + styled + "<FROD>");
  ASSERT_FALSE(pdf.empty());
  ExpectOnPaper(pdf);
  const auto words = printing::PdfWords(pdf);
  // The footnote font (10 points) is 50 dots wide, the text's 60; the
  // footnote line starts after the 8 columns of the margin.
  size_t column = 0;
  int found = 0;
  for (size_t at = 0; at < line.size(); at = column + 1) {
    column = line.find(' ', at);
    if (column == std::string::npos) column = line.size();
    std::string word = line.substr(at, column - at);
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.pop_back();
    const printing::Word* w = nullptr;
    for (const auto& candidate : words)
      if (candidate.y_min > 400 &&
          (candidate.text == word || candidate.text == word + "," || candidate.text == word + "."))
        w = &candidate;
    ASSERT_NE(w, nullptr) << word;
    EXPECT_NEAR(w->x_min, kMarginPt + (8 * 60 + static_cast<int>(at) * 50) * kPtPerDot, 0.3)
        << word;
    ++found;
  }
  EXPECT_EQ(found, 13);
  // The rough copy holds the footnote as one line under its rule.
  const std::string rough = platform::Utf8ToCp1252(formatting::ReadFile(rough_));
  EXPECT_NE(rough.find("_____" + std::string(8, ' ') + line), std::string::npos) << rough;
}

// A line that begins with a command goes on with the line before it, and
// the line end still separates the words on either side of the command.
TEST_F(FormatPrintTest, ALineEndBeforeACommandSeparatesTheWords) {
  PrintSettings.LastColumn = 78;
  const std::string pdf = Print(platform::Utf8ToCp1252(
      "Ele lê em\n<IN>voz alta<FN> e\n<II>devagar<FI>, com\n<IS>calma<FS> e\n<CE4>cor<CE0>"
      "\n<NAL>\nde novo.\n"));
  ASSERT_FALSE(pdf.empty());
  const std::string line = "Ele l\xEA em voz alta e devagar, com calma e cor de novo.";
  EXPECT_EQ(RoughPages(), (PageList{{line, ""}}));
  // On paper every word stands one column after the one before it.
  const auto words = printing::PdfWords(pdf);
  std::vector<std::string> texts;
  texts.reserve(words.size());
  for (const auto& w : words) texts.push_back(w.text);
  EXPECT_EQ(texts, (TextLines{"Ele", "l\xC3\xAA", "em", "voz", "alta", "e", "devagar,", "com",
                              "calma", "e", "cor", "de", "novo."}));
  for (size_t i = 1; i < words.size(); ++i)
    EXPECT_NEAR(words[i].x_min - words[i - 1].x_max, 60 * kPtPerDot, 0.3) << words[i].text;
}

// A tab reaches the next tab stop: on paper the word after it stands at
// column 9 of the line.
TEST_F(FormatPrintTest, ATabPrintsAsBlanksToTheNextTabStop) {
  PrintSettings.LastColumn = 78;
  const std::string pdf = Print("Tab\taqui\n");
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(RoughPages(), (PageList{{"Tab     aqui", ""}}));
  const auto words = printing::PdfWords(pdf);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, "Tab");
  EXPECT_EQ(words[1].text, "aqui");
  EXPECT_NEAR(words[1].x_min, kMarginPt + 8 * 60 * kPtPerDot, 0.3);
}

// An address is never divided at a syllable: on paper it is one word,
// whole.
TEST_F(FormatPrintTest, AddressesAndSingleLettersAreNotDivided) {
  PrintSettings.LastColumn = 40;
  const std::string address = "https://acessibilidade.gov.br/apoio";
  const std::string pdf = Print("Leia em " + address + " o texto. Na casa apoiamos.\n");
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(RoughPages(), (PageList{{"Leia" + std::string(34, ' ') + "em", address + "    o",
                                     "texto. Na casa apoiamos.", ""}}));
  // In reading order: line by line, left to right.
  auto placed = printing::PdfWords(pdf);
  std::sort(placed.begin(), placed.end(), [](const printing::Word& a, const printing::Word& b) {
    return std::make_pair(a.y_min, a.x_min) < std::make_pair(b.y_min, b.x_min);
  });
  TextLines words;
  for (const auto& w : placed) words.push_back(w.text);
  EXPECT_EQ(words, (TextLines{"Leia", "em", address, "o", "texto.", "Na", "casa", "apoiamos."}));
}

}  // namespace
