// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille pages as the program makes them: the text formatted into a
// real BRF file through the page device. The file is checked as a reader
// would: liblouis reads the words back with the same table, no line is
// longer than the cells nor any page longer than the lines, and the page
// numbers stand at the right of every first line.
#include "app/braille_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/braille_settings.h"
#include "app/format_run.h"
#include "app/input_file.h"
#include "app/page_device.h"
#include "app/print_settings.h"
#include "platform/braille.h"
#include "platform/braille_job.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "tests/app/format_test_support.h"
#include "tests/input/key_script.h"

namespace {

using Page = std::vector<std::string>;  // Braille ASCII lines

std::string Cp(const std::string& utf8) {
  return platform::Utf8ToCp1252(utf8);
}

std::string CellsOf(const std::string& ascii) {
  std::string cells;
  for (char c : ascii) {
    uint8_t cell = 0;
    EXPECT_TRUE(platform::BrailleAsciiToCell(c, cell)) << "not Braille ASCII: " << int(c);
    cells.push_back(static_cast<char>(cell));
  }
  return cells;
}

// The number of a page as its first line ends: the number sign and the
// digits of the table.
std::string NumberLine(int number) {
  return platform::CellsToBrailleAscii(BrailleCellsOf(std::to_string(number)));
}

class BraillePages : public ::testing::Test {
 protected:
  void SetUp() override {
    formatting::TracePath();
    dir_ = formatting::MakeTempDir();
    ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA",
                                             std::string(platform::kBrailleFileDestination)));
    ASSERT_TRUE(
        platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "RASCUNHO", dir_ + "/rascunho"));
    PrintSettings = PrintSettingsRecord{};
    BrailleSettings = BrailleSettingsRecord{};
  }
  void TearDown() override { CloseInputFile(); }

  // The BRF of `copies` runs over `utf8` (one document), or "" on failure.
  std::string Format(const std::string& utf8, int copies = 1) {
    const std::string path = dir_ + "/texto.txt";
    std::ofstream(path, std::ios::binary) << Cp(utf8);
    EXPECT_TRUE(OpenInputFile(path));
    if (!PrinterStart(path)) return "";
    EXPECT_TRUE(PrinterIsBraille());
    for (int copy = 1; copy <= copies; ++copy) {
      if (copy > 1) {
        EXPECT_TRUE(ReopenInputFile());
      }
      EXPECT_TRUE(FormatRun());
      if (copy < copies) Emit("\f");
    }
    CloseInputFile();
    EXPECT_TRUE(PrinterEnd());
    brf_path_ = LastBrf();
    return formatting::ReadFile(brf_path_);
  }

  // The newest of texto.brf, texto-1.brf, ...
  std::string LastBrf() const {
    std::string last;
    for (int n = 0; n < 100; ++n) {
      const std::string p = dir_ + "/texto" + (n ? "-" + std::to_string(n) : "") + ".brf";
      if (!std::ifstream(p)) break;
      last = p;
    }
    return last;
  }

  // Pages at form feeds, lines at CR LF; every line must end with CR LF.
  static std::vector<Page> Pages(const std::string& brf) {
    std::vector<Page> pages(1);
    std::string line;
    for (size_t i = 0; i < brf.size(); ++i) {
      if (brf[i] == '\f') {
        EXPECT_TRUE(line.empty()) << "a form feed inside a line";
        pages.emplace_back();
      } else if (brf.compare(i, 2, "\r\n") == 0) {
        pages.back().push_back(line);
        line.clear();
        ++i;
      } else {
        EXPECT_NE(brf[i], '\r');
        EXPECT_NE(brf[i], '\n');
        line += brf[i];
      }
    }
    EXPECT_TRUE(line.empty()) << "the last line has no line end";
    return pages;
  }

  // Lines read back by the table, a word divided at a line end joined
  // again. The code writes "ss" as it writes the section sign, which the
  // table reads back as that sign; none of the texts holds one.
  static std::string ReadLines(const std::vector<std::string>& lines) {
    std::string cells;
    bool divided = false;
    for (std::string line : lines) {
      // The rest of a divided word goes on after the next line's indent.
      if (divided) line.erase(0, line.find_first_not_of(' '));
      divided = !line.empty() && line.back() == '-';
      if (divided) line.pop_back();
      cells += CellsOf(line);
      if (!divided) cells += '\0';
    }
    std::string text;
    EXPECT_TRUE(platform::TranslateFromBraille(BrailleSettings.Table, cells, text));
    std::string joined;
    for (char c : text) joined += c == '\xA7' ? std::string("ss") : std::string(1, c);
    return joined;
  }

  // The body of every page: the number line left out, and the footnotes
  // from their separator on.
  static std::string ReadBack(const std::vector<Page>& pages) {
    std::vector<std::string> body;
    for (const Page& page : pages) {
      const auto end = std::find(page.begin() + 1, page.end(), std::string(12, '3'));
      body.insert(body.end(), page.begin() + 1, end);
    }
    return ReadLines(body);
  }

  static std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }

  // Every line within the cells, every page within the lines, and page k's
  // first line its number at the right (the first number `first`).
  static void CheckGeometry(const std::vector<Page>& pages, int first) {
    const int cells = BrailleSettings.Cells, lines = BrailleSettings.Lines;
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      ASSERT_FALSE(pages[p].empty());
      EXPECT_LE(static_cast<int>(pages[p].size()), lines);
      for (const std::string& line : pages[p]) EXPECT_LE(static_cast<int>(line.size()), cells);
      const std::string number = NumberLine(first + static_cast<int>(p));
      const std::string& top = pages[p][0];
      ASSERT_EQ(static_cast<int>(top.size()), cells);
      EXPECT_EQ(top.substr(top.size() - number.size()), number);
      EXPECT_EQ(top[top.size() - number.size() - 1], ' ');
    }
  }

  std::string dir_;
  std::string brf_path_;
};

// The words of each text come back from the BRF: accented letters,
// capitals, numbers, punctuation, and emphasis, whose indicators the
// table reads as emphasis rather than as signs.
TEST_F(BraillePages, TheTableReadsBackTheWordsOfTheText) {
  const struct {
    const char* what;
    const char* text;  // UTF-8, format commands included
    const char* words;
    long indicators;  // emphasis indicators (dots 3 5, "9")
  } cases[] = {
      {"accents", "Coração, pé, avô e têm às vezes; ação, pão, mãe, Inês e órgão.\n",
       "Coração, pé, avô e têm às vezes; ação, pão, mãe, Inês e órgão.", 0},
      {"capitals", "São Paulo, ÚLTIMO Capítulo e Brasil.\n", "São Paulo, ÚLTIMO Capítulo e Brasil.",
       0},
      {"numbers", "Em 1234 dias, 15 de 2024, 7 livros.\n", "Em 1234 dias, 15 de 2024, 7 livros.",
       0},
      {"punctuation", "Ele falou: sim! Não? (talvez); fim.\n",
       "Ele falou: sim! Não? (talvez); fim.", 0},
      {"emphasis", "um <in>dia muito<fn> feliz, <ii>hoje<fi> e <is>amanhã<fs> também\n",
       "um dia muito feliz, hoje e amanhã também", 6},
      {"paragraphs and a page break",
       "primeiro parágrafo\ncontinua aqui\n\n   segundo parágrafo<P>terceiro na outra página\n",
       "primeiro parágrafo continua aqui segundo parágrafo terceiro na outra página", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Page> pages = Pages(Format(c.text));
    EXPECT_EQ(Words(platform::Cp1252ToUtf8(ReadBack(pages))), Words(c.words));
    long indicators = 0;
    for (const Page& page : pages)
      for (size_t i = 1; i < page.size(); ++i)
        indicators += std::count(page[i].begin(), page[i].end(), '9');
    EXPECT_EQ(indicators, c.indicators);
    CheckGeometry(pages, 1);
  }
}

// A long text of long paragraphs, footnotes and a running title on pages
// of several sizes: nothing ever leaves the page, the numbers run on from
// the first page number, and every word comes back, divided or not.
TEST_F(BraillePages, GeometryOnEveryPageSize) {
  std::string text = "<tit=Relatório do ano>";
  std::string words;
  for (int p = 0; p < 40; ++p) {
    std::string paragraph;
    for (int w = 0; w < 30; ++w) {
      static const char* kWords[] = {"impressora", "formatada", "Coração",
                                     "número",     "1234",      "extraordinariamente",
                                     "parágrafo",  "São",       "inconstitucionalíssimamente",
                                     "de"};
      paragraph += std::string(kWords[(p * 7 + w * 3) % 10]) + " ";
    }
    text += paragraph + "\n";
    words += paragraph;
    if (p % 9 == 4) text += "<irod>nota de rodapé número " + std::to_string(p) + "<frod>\n";
    text += "\n";
  }
  const struct {
    int cells, lines, first_number;
    bool hyphenate;
  } cases[] = {{40, 25, 1, true}, {32, 20, 7, true}, {12, 3, 1, true}, {40, 25, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cells) + " x " + std::to_string(c.lines));
    BrailleSettings.Cells = c.cells;
    BrailleSettings.Lines = c.lines;
    PrintSettings.FirstPageNumber = c.first_number;
    PrintSettings.Hyphenate = c.hyphenate;
    const std::vector<Page> pages = Pages(Format(text));
    ASSERT_GT(pages.size(), 2u);
    CheckGeometry(pages, c.first_number);
    EXPECT_EQ(Words(platform::Cp1252ToUtf8(ReadBack(pages))), Words(words));
    bool divided = false;
    for (const Page& page : pages)
      for (size_t i = 1; i < page.size(); ++i) divided |= !page[i].empty() && page[i].back() == '-';
    // Long words and narrow lines: with hyphenation some word is divided.
    EXPECT_EQ(divided, c.hyphenate);
  }
}

TEST_F(BraillePages, FootnotesAtTheBottomBelowTheSeparator) {
  const std::vector<Page> pages =
      Pages(Format("Texto com nota<irod>Primeira nota.<frod> e mais texto.\n"));
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  ASSERT_EQ(static_cast<int>(page.size()), BrailleSettings.Lines);
  EXPECT_EQ(page[page.size() - 2], std::string(12, '3'));
  std::string note;
  ASSERT_TRUE(platform::TranslateFromBraille(BrailleSettings.Table, CellsOf(page.back()), note));
  EXPECT_EQ(note, "Primeira nota.");
  // Between the text and the separator only blank lines.
  for (size_t i = 3; i < page.size() - 2; ++i) EXPECT_EQ(page[i], "") << "line " << i + 1;
}

// More footnote lines than a page holds go on at the bottom of the next.
TEST_F(BraillePages, FootnotesThatDoNotFitGoOnTheNextPage) {
  BrailleSettings.Lines = 6;
  std::string note;
  for (int i = 0; i < 12; ++i) note += "palavra" + std::to_string(i) + " ";
  const std::vector<Page> pages = Pages(Format("Texto<irod>" + note + "<frod>\n"));
  ASSERT_GE(pages.size(), 2u);
  std::vector<std::string> notes;
  for (const Page& page : pages) {
    const auto sep = std::find(page.begin(), page.end(), std::string(12, '3'));
    ASSERT_NE(sep, page.end());
    notes.insert(notes.end(), sep + 1, page.end());
  }
  EXPECT_EQ(Words(ReadLines(notes)), Words(note));
}

TEST_F(BraillePages, CentringAndMarginsInCells) {
  const std::vector<Page> pages = Pages(Format("<C>meio\n\n<ME=5>recuado\n"));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 4u);
  const std::string word = platform::CellsToBrailleAscii(BrailleCellsOf("meio"));
  EXPECT_EQ(pages[0][1], std::string((40 - word.size()) / 2, ' ') + word);
  EXPECT_EQ(pages[0][2], "");
  EXPECT_EQ(pages[0][3], "    " + platform::CellsToBrailleAscii(BrailleCellsOf("recuado")));
}

// A paragraph far longer than the translator is given at once is filled
// as one: every line but the last takes words until the next would not fit,
// and every word comes back.
TEST_F(BraillePages, AVeryLongParagraphIsFilledAsOne) {
  PrintSettings.Hyphenate = false;
  std::string text;
  for (int i = 0; i < 6000; ++i)
    text += (i % 7 ? "casa" : "Coração") + std::to_string(i % 13) + " ";
  const std::vector<Page> pages = Pages(Format(text + "\n"));
  CheckGeometry(pages, 1);
  EXPECT_EQ(Words(platform::Cp1252ToUtf8(ReadBack(pages))), Words(text));
  std::vector<std::string> body;
  for (const Page& page : pages) body.insert(body.end(), page.begin() + 1, page.end());
  ASSERT_GT(body.size(), 100u);
  for (size_t i = 0; i + 1 < body.size(); ++i) {
    const size_t next_word = body[i + 1].find(' ');
    const size_t next = next_word == std::string::npos ? body[i + 1].size() : next_word;
    EXPECT_GT(body[i].size() + 1 + next, 40u) << "line " << i << " could take the next word";
  }
}

// Margins beyond the line, a line of one cell, words longer than any line:
// no line ever passes the cells, and every word comes back.
TEST_F(BraillePages, MarginsAndWordsBeyondTheLine) {
  const std::string word = "Inconstitucionalissimamenteextraordinariamenteformatada";
  const std::string words = word + " Ação " + word;
  const char* margins[] = {"<ME=40>", "<ME=39>", "<MD=1>", "<MD=300>", "<ME=30><MD=20>"};
  for (const char* margin : margins) {
    SCOPED_TRACE(margin);
    std::string text = margin;
    text += words;
    text += '\n';
    const std::vector<Page> pages = Pages(Format(text));
    CheckGeometry(pages, 1);
    EXPECT_EQ(Words(platform::Cp1252ToUtf8(ReadBack(pages))),
              Words(platform::Cp1252ToUtf8(Cp(words))));
  }
}

// The page range counts Braille pages; the first page number is printed
// on the first page of the text.
TEST_F(BraillePages, PageRangeAndFirstNumber) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "página " + std::to_string(i) + "<P>";
  PrintSettings.FirstPage = 3;
  PrintSettings.LastPage = 5;
  PrintSettings.FirstPageNumber = 10;
  const std::vector<Page> pages = Pages(Format(text));
  ASSERT_EQ(pages.size(), 3u);
  CheckGeometry(pages, 12);
  EXPECT_EQ(Words(platform::Cp1252ToUtf8(ReadBack(pages))), Words("página 2 página 3 página 4"));
}

// Two copies are one document: the second begins on a page of its own,
// numbered from 1 again. The rough copy holds what went to the file.
TEST_F(BraillePages, CopiesAndTheRoughCopy) {
  const std::string brf = Format("uma linha só\n", 2);
  const std::vector<Page> pages = Pages(brf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], pages[1]);
  CheckGeometry({pages[0]}, 1);
  CheckGeometry({pages[1]}, 1);
  EXPECT_EQ(formatting::ReadFile(dir_ + "/rascunho"), brf);
}

// A BRF file never replaces another: the next one is numbered.
TEST_F(BraillePages, ANewFileNeverOverwrites) {
  const std::string first = Format("primeiro\n");
  const std::string first_path = brf_path_;
  const std::string second = Format("segundo\n");
  EXPECT_EQ(first_path, dir_ + "/texto.brf");
  EXPECT_EQ(brf_path_, dir_ + "/texto-1.brf");
  EXPECT_EQ(formatting::ReadFile(first_path), first);
  EXPECT_NE(first, second);
}

// On request the file is PEF: the same pages, each cell the Unicode
// Braille pattern of its dots, in a volume of the cells and lines.
TEST_F(BraillePages, PefHoldsTheSamePages) {
  std::string text = "<tit=Título>";
  for (int i = 0; i < 60; ++i) text += "Linha número " + std::to_string(i) + " do texto.\n\n";
  BrailleSettings.Cells = 30;
  BrailleSettings.Lines = 10;
  const std::vector<Page> brf = Pages(Format(text));
  BrailleSettings.Pef = true;
  Format(text);
  const std::string pef = formatting::ReadFile(dir_ + "/texto.pef");
  ASSERT_FALSE(pef.empty());
  EXPECT_EQ(pef.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(pef.find("<volume cols=\"30\" rows=\"10\""), std::string::npos);
  EXPECT_NE(pef.find("</pef>"), std::string::npos);
  // The rows of every page back as Braille ASCII.
  std::vector<Page> pages;
  for (size_t at = 0; (at = pef.find("<page>", at)) != std::string::npos; ++at) {
    pages.emplace_back();
    const size_t end = pef.find("</page>", at);
    for (size_t row = pef.find("<row", at); row < end; row = pef.find("<row", row + 1)) {
      std::string line;
      if (pef.compare(row, 6, "<row/>") != 0) {
        const size_t close = pef.find("</row>", row);
        for (size_t i = row + 5; i < close; i += 3) {
          ASSERT_EQ(pef[i], '\xE2');
          const int cell = (static_cast<uint8_t>(pef[i + 1]) & 0x03) << 6 |
                           (static_cast<uint8_t>(pef[i + 2]) & 0x3F);
          line += platform::CellToBrailleAscii(static_cast<uint8_t>(cell));
        }
      }
      pages.back().push_back(line);
    }
  }
  EXPECT_EQ(pages, brf);
  EXPECT_NE(pef.find("<dc:title>" + dir_ + "/texto.txt</dc:title>"), std::string::npos);
}

// A table liblouis cannot use is said when the printer starts, and no
// document is begun.
TEST_F(BraillePages, ATableThatCannotBeUsedIsRefusedAtTheStart) {
  BrailleSettings.Table = "no-such-table.utb";
  const size_t mark = formatting::ReadFile(formatting::TracePath()).size();
  EXPECT_FALSE(PrinterStart(dir_ + "/texto.txt"));
  EXPECT_FALSE(PrinterIsBraille());
  const std::string trace = formatting::ReadFile(formatting::TracePath()).substr(mark);
  EXPECT_NE(trace.find("message IMTABBRL "), std::string::npos);
  EXPECT_NE(trace.find("\nspeak no-such-table.utb\n"), std::string::npos);
  EXPECT_EQ(LastBrf(), "");
}

// Esc stops the run where it is: what was laid out stays, the rest of the
// text is not read.
TEST_F(BraillePages, EscStopsTheRun) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "palavra" + std::to_string(i) + " ";
  const std::string path = dir_ + "/texto.txt";
  std::ofstream(path) << text << "\n";
  ASSERT_TRUE(OpenInputFile(path));
  ASSERT_TRUE(PrinterStart(path));
  keys::TypeAhead(keys::kEsc);
  EXPECT_FALSE(FormatRun());
  EXPECT_EQ(KeyQueueCount(), 0);
  EXPECT_FALSE(PrinterHasPrinted());
  CloseInputFile();
  PrinterAbandon();
}

}  // namespace
