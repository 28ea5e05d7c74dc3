// SPDX-License-Identifier: GPL-3.0-or-later
// The page device with real fonts: its geometry, the PDF destination read
// back with the poppler tools, the rough copy, and the faults around them.
// CUPS is pointed at a socket where nothing listens, as on a machine without
// a print service.
#include "app/page_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "app/print_settings.h"
#include "platform/dirs.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "tests/app/print_test_support.h"
#include "tests/input/key_script.h"

namespace {

using printing::Exists;
using printing::Quote;
using printing::ReadFile;

// The PDF destination's printable area starts a sixth of an inch from the
// sheet's corner; one device dot at 600 dpi is 0.12 points.
constexpr double kMarginPt = 72.0 / 6;
constexpr double kPtPerDot = 72.0 / 600;

class PageDevice : public printing::PrintingTest {
 protected:
  static void SetUpTestSuite() {
    root_ = printing::MakeSuiteHome("page");
    setenv("CUPS_SERVER", (root_ + "/no-cupsd.sock").c_str(), 1);
    setenv("CUPS_SERVERROOT", (root_ + "/client").c_str(), 1);
    std::filesystem::create_directories(root_ + "/client");
  }

  void SetUp() override {
    PrintSettings = PrintSettingsRecord{};
    SetNullPrinter(false);
    SetEmitObserver({});
    dir_ = printing::MakeTempDir("doc");
    rough_ = dir_ + "/rascunho.txt";
    Set("IMPRESSORA", "Arquivo PDF");
    Set("RASCUNHO", rough_);
    document_ = dir_ + "/carta.txt";
    std::ofstream(document_) << "texto\n";
    mark_ = keys::TraceMark();
  }

  void TearDown() override { printing::RemoveTree(dir_); }
  static void TearDownTestSuite() { printing::RemoveTree(root_); }

  static std::string root_;
  std::string dir_, rough_, document_;

  // The new rough copy while the job runs: a hidden file beside the old one.
  std::string RoughInProgress() const {
    for (const std::string& name : printing::ListDir(dir_)) {
      if (name.rfind(".rascunho.txt.", 0) == 0) return ReadFile(dir_ + "/" + name);
    }
    return "(none)";
  }
};
std::string PageDevice::root_;

// ---- geometry, with no printer behind it ----------------------------------

class Geometry : public PageDevice {
 protected:
  void SetUp() override {
    PageDevice::SetUp();
    SetNullPrinter(true);
  }
  void TearDown() override {
    PrinterEnd();
    SetNullPrinter(false);
    PageDevice::TearDown();
  }
};

TEST_F(Geometry, RealMetricsAt600DotsPerInch) {
  ASSERT_TRUE(PrinterStart(document_));
  // Size 12 at 600 dpi is an em height of 100 (Courier New: height 113,
  // internal leading 13); the footnote size 10 is an em of 83 (height 94).
  EXPECT_EQ(PageMetrics.TextLineHeight, 113);
  EXPECT_EQ(PageMetrics.FootnoteLineHeight, 94);
  EXPECT_EQ(PageMetrics.CharWidth, 60);
  EXPECT_EQ(PageMetrics.TopY, 13);
  EXPECT_EQ(PageMetrics.LeftX, 0);
  EXPECT_EQ(PageMetrics.X, 0);
  EXPECT_EQ(PageMetrics.Y, 13);
  EXPECT_EQ(PageMetrics.BottomY, 55 * 113 + 13);
  EXPECT_TRUE(PrintingOn());
  EXPECT_TRUE(PrinterEnd());
  EXPECT_FALSE(Exists(dir_ + "/carta.pdf"));
}

TEST_F(Geometry, BaselineShiftPerStyle) {
  ASSERT_TRUE(PrinterStart(document_));
  struct Case {
    StyleValue style;
    int shift;
  } cases[] = {
      // Plain: minus the internal leading of the em-100 font.
      {0, -13},
      {kStyleBold | kStyleItalic | kStyleUnderline, -13},
      // Superscript: -(113 div 8), then the em-75 font's internal leading 10.
      {kStyleSuperscript, -14 - 10},
      // Subscript: 113 div 4, minus 10.
      {kStyleSubscript, 28 - 10},
      // Footnote size 10: em 83, leading 11; superscript em 62, leading 9.
      {kStyleFootnote, -11},
      {kStyleFootnote | kStyleSuperscript, -(94 / 8) - 9},
      {kStyleFootnote | kStyleSubscript, 94 / 4 - 9},
      // The colour byte changes no geometry.
      {0x0700 | kStyleSuperscript, -24},
  };
  for (const Case& c : cases) {
    SelectStyle(c.style);
    EXPECT_EQ(PageMetrics.BaselineShift, c.shift) << "style " << c.style;
  }
}

TEST_F(Geometry, LineEndsAdvanceBySpacing) {
  struct Case {
    int spacing, advance;
  } cases[] = {{1, 113}, {2, 169}, {3, 226}, {0, 113}, {4, 113}, {-1, 113}};
  ASSERT_TRUE(PrinterStart(document_));
  for (const Case& c : cases) {
    PrintSettings.Spacing = c.spacing;
    for (const char* end : {"\r\n", "\n"}) {
      Emit("abc");
      const int y = PageMetrics.Y;
      Emit(end);
      EXPECT_EQ(PageMetrics.Y - y, c.advance) << "spacing " << c.spacing;
      EXPECT_EQ(PageMetrics.X, 0);
      EXPECT_EQ(LineAdvance(), c.advance);
    }
  }
  Emit("abc");
  const int y = PageMetrics.Y;
  Emit("\r");
  EXPECT_EQ(PageMetrics.X, 0);
  EXPECT_EQ(PageMetrics.Y, y);
}

TEST_F(Geometry, LineHeightOf50And51WithSpacing2) {
  ASSERT_TRUE(PrinterStart(document_));
  PrintSettings.Spacing = 2;
  for (int tlh : {50, 51}) {
    PageMetrics.TextLineHeight = tlh;
    const int y = PageMetrics.Y;
    Emit("\r\n");
    EXPECT_EQ(PageMetrics.Y - y, tlh == 50 ? 75 : 76);
  }
}

TEST_F(Geometry, BottomYFormula) {
  struct Case {
    int tlh, top, last_line, spacing, bottom;
  } cases[] = {
      {50, 8, 56, 1, 2758},
      {50, 8, 56, 2, 4133},
      {50, 8, 56, 3, 5508},
      {113, 13, 56, 1, 6228},
      {113, 13, 56, 2, 9335},  // 55 * 113 * 3 = 18645, halved and truncated
      {113, 13, 1, 1, 13},
      {113, 13, 0, 2, -169 + 13},  // truncated toward zero, not down
      // Values the readers would hold in range, set here directly: the
      // bottom stays far enough inside int for positions below it.
      {113, 13, 56, 2147483647, 2147483647 / 4},
      {113, 13, 2147483647, 2147483647, 2147483647 / 4},
  };
  ASSERT_TRUE(PrinterStart(document_));
  // The formula alone: no paper to hold the bottom to.
  PageMetrics.AreaHeight = 0;
  for (const Case& c : cases) {
    PageMetrics.TextLineHeight = c.tlh;
    PageMetrics.TopY = c.top;
    PrintSettings.LastLine = c.last_line;
    PrintSettings.Spacing = c.spacing;
    RecomputeBottomY();
    EXPECT_EQ(PageMetrics.BottomY, c.bottom)
        << c.tlh << " " << c.top << " " << c.last_line << " " << c.spacing;
  }
}

TEST_F(Geometry, StartComputesBottomYFromTheSettings) {
  PrintSettings.LastLine = 40;
  PrintSettings.Spacing = 2;
  ASSERT_TRUE(PrinterStart(document_));
  EXPECT_EQ(PageMetrics.BottomY, 39 * 113 * 3 / 2 + 13);
  EXPECT_EQ(PrintSettings.LastLine, 40);
}

// Body text stays on the plain font's columns in every style; footnote
// text advances by the footnote font's width, superscript and all.
TEST_F(Geometry, TextAdvancesByTheWidthOfItsSize) {
  ASSERT_TRUE(PrinterStart(document_));
  ASSERT_EQ(PageMetrics.FootnoteCharWidth, 50);
  for (StyleValue style : {0, 1, 2, 4, 8, 16, 32, 32 | 8, 32 | 16 | 1, 0x0400 | 2, 0x0400 | 32}) {
    SelectStyle(static_cast<StyleValue>(style));
    const int x = PageMetrics.X;
    Emit("abcde");
    EXPECT_EQ(PageMetrics.X - x, 5 * ((style & kStyleFootnote) ? 50 : 60)) << "style " << style;
  }
  SelectStyle(0);
  // A line end inside a longer piece is text, not a line end.
  const int x = PageMetrics.X, y = PageMetrics.Y;
  Emit("a\r\nb");
  EXPECT_EQ(PageMetrics.X - x, 4 * 60);
  EXPECT_EQ(PageMetrics.Y, y);
}

TEST_F(Geometry, FormFeedGoesToTheTopOfAPage) {
  ASSERT_TRUE(PrinterStart(document_));
  Line("um");
  Emit("dois");
  Emit("\f");
  EXPECT_EQ(PageMetrics.X, 0);
  EXPECT_EQ(PageMetrics.Y, PageMetrics.TopY);
  EXPECT_EQ(TraceLine("page"), "page 2");
}

TEST_F(Geometry, ObserverSeesEveryPieceWithStyleAndPosition) {
  std::vector<std::tuple<std::string, StyleValue, int, int, bool>> seen;
  SetEmitObserver([&](const EmitRecord& r) {
    seen.emplace_back(std::string(r.piece), r.style, r.x, r.y, r.printing);
  });
  ASSERT_TRUE(PrinterStart(document_));
  SelectStyle(kStyleBold | 0x0400);
  Emit("ab");
  Emit("\r\n");
  SetPrintingOn(false);
  Emit("c");
  SetEmitObserver({});
  Emit("not seen");
  const decltype(seen) expected = {
      {"ab", kStyleBold | 0x0400, 0, 13, true},
      {"\r\n", kStyleBold | 0x0400, 120, 13, true},
      {"c", kStyleBold | 0x0400, 0, 126, false},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(Geometry, NoFontSizeNoPrinter) {
  PrintSettings.FontSize = 0;
  EXPECT_FALSE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("message IMERRFON"), "message IMERRFON Erro na configuração da fonte ");
  EXPECT_FALSE(PrinterEnd());
}

// ---- the PDF destination -------------------------------------------------

TEST_F(PageDevice, PdfBesideTheTextWithTextWherePlaced) {
  ASSERT_TRUE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("message IMPREIMP"), "message IMPREIMP Preparando a impressora");
  EXPECT_EQ(TraceLine("printer-start"), "printer-start Arquivo PDF");
  Line("Primeira linha");
  Emit("\r\n");
  Emit(std::string(8, ' '));
  Emit("coluna");
  Emit("\r\n");
  Line(platform::Utf8ToCp1252("Ação à vista"));
  Emit("\f");
  Line("segunda");
  Emit("\f");
  Line("terceira");
  ASSERT_TRUE(PrinterEnd());

  const std::string pdf = dir_ + "/carta.pdf";
  ASSERT_TRUE(Exists(pdf));
  EXPECT_EQ(printing::PdfPages(pdf), 3);
  EXPECT_EQ(printing::PdfPageSize(pdf), "595.276 x 841.89");
  // An ordinary file of the user's, as any program would write it.
  struct stat st;
  ASSERT_EQ(stat(pdf.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(TraceLine("job-end"), "job-end " + pdf);
  EXPECT_EQ(TraceLine("message IMGRAPDF"), "message IMGRAPDF Documento gravado em ");
  // The place is heard by its names, and shown whole.
  std::string folder = dir_.substr(dir_.rfind('/') + 1);
  std::replace(folder.begin(), folder.end(), '-', ' ');
  EXPECT_EQ(TraceLine("speak carta.pdf"), "speak carta.pdf na pasta " + folder);
  EXPECT_EQ(TraceLine("speak /"), "");
  EXPECT_EQ(TraceLine("job-pages"), "job-pages 3");

  const auto fonts = printing::PdfFonts(pdf);
  ASSERT_FALSE(fonts.empty()) << printing::Run("pdffonts " + Quote(pdf));
  for (const printing::PdfFont& f : fonts) {
    EXPECT_NE(f.name.find("LiberationMono"), std::string::npos) << f.name;
    // Embedded, and only the glyphs the document uses.
    EXPECT_EQ(f.emb, "yes") << f.name;
    EXPECT_EQ(f.sub, "yes") << f.name;
  }

  const auto words = printing::PdfWords(pdf);
  const printing::Word* first = printing::FindWord(words, "Primeira");
  const printing::Word* column = printing::FindWord(words, "coluna");
  const printing::Word* accent = printing::FindWord(words, "Ação");
  ASSERT_TRUE(first && column && accent) << printing::Run("pdftotext " + Quote(pdf) + " -");
  EXPECT_NEAR(first->x_min, kMarginPt, 0.05);
  EXPECT_NEAR(column->x_min, kMarginPt + 8 * 60 * kPtPerDot, 0.05);
  EXPECT_NEAR(column->x_max - column->x_min, 6 * 60 * kPtPerDot, 0.1);
  // Lines 1, 3 and 4 of the page: one text line height apart each.
  EXPECT_NEAR(column->y_max - first->y_max, 2 * 113 * kPtPerDot, 0.05);
  EXPECT_NEAR(accent->y_max - column->y_max, 113 * kPtPerDot, 0.05);
  // The first line's cells start at the top of the printable area; the
  // baseline is one ascent (83 dots) below.
  EXPECT_GT(first->y_min, kMarginPt - 0.5);
  EXPECT_LT(first->y_max, kMarginPt + 113 * kPtPerDot + 0.5);
  EXPECT_NE(printing::Run("pdftotext -f 3 -l 3 " + Quote(pdf) + " -").find("terceira"),
            std::string::npos);
}

TEST_F(PageDevice, LayoutSurvivesPdftotextLayout) {
  ASSERT_TRUE(PrinterStart(document_));
  for (int i = 0; i < 5; ++i)
    Line(std::string(static_cast<size_t>(i * 4), ' ') + "x" + std::to_string(i));
  ASSERT_TRUE(PrinterEnd());
  // At a pitch of one CharWidth (60 dots, 7.2 points) every column of the
  // page is one column of the text.
  const std::string text =
      printing::Run("pdftotext -layout -fixed 7.2 " + Quote(dir_ + "/carta.pdf") + " -");
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find('x') != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << text;
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].find('x') - lines[0].find('x'), i * 4);
}

TEST_F(PageDevice, PdfNeverReplacesAFile) {
  std::ofstream(dir_ + "/carta.pdf") << "antigo";
  std::ofstream(dir_ + "/carta-1.pdf") << "antigo 1";
  ASSERT_TRUE(PrinterStart(document_));
  Line("novo");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(ReadFile(dir_ + "/carta.pdf"), "antigo");
  EXPECT_EQ(ReadFile(dir_ + "/carta-1.pdf"), "antigo 1");
  EXPECT_EQ(printing::PdfPages(dir_ + "/carta-2.pdf"), 1);
  EXPECT_EQ(TraceLine("job-end"), "job-end " + dir_ + "/carta-2.pdf");
  // Nothing else is left behind in the folder.
  EXPECT_EQ(printing::ListDir(dir_).size(), 5u);  // carta.txt, 3 PDFs, rough copy
}

TEST_F(PageDevice, PdfLandsInAFolderWhoseNameIsNotUtf8) {
  // "caf\xE9" on disk is Latin-1, not UTF-8: the name the program shows and
  // says is the CP1252 "café", which as UTF-8 names another folder.
  const std::string folder = dir_ + "/caf\xE9";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string text = folder + "/nota.txt";
  std::ofstream(text) << "texto\n";
  ASSERT_TRUE(PrinterStart(text, text));
  Line("novo");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(printing::PdfPages(folder + "/nota.pdf"), 1);
  EXPECT_FALSE(Exists(dir_ + "/caf\xC3\xA9"));
  EXPECT_FALSE(Exists(root_ + "/home/nota.pdf"));
  printing::RemoveTree(folder);
}

TEST_F(PageDevice, PdfGoesHomeWhenTheFolderTakesNoFile) {
  // Not even root may create files in /proc.
  ASSERT_TRUE(PrinterStart("/proc/carta-sem-pasta.txt"));
  Line("em casa");
  ASSERT_TRUE(PrinterEnd());
  const std::string pdf = root_ + "/home/carta-sem-pasta.pdf";
  EXPECT_EQ(printing::PdfPages(pdf), 1);
  std::remove(pdf.c_str());
}

TEST_F(PageDevice, NoFolderForThePdfAtAllStopsTheStart) {
  const std::string home = std::getenv("HOME");
  setenv("HOME", "/proc", 1);
  const bool started = PrinterStart("/proc/carta.txt");
  setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(started);
  EXPECT_EQ(TraceLine("message IMERRCRI"), "message IMERRCRI Erro ao criar arquivo.");
  EXPECT_FALSE(PrinterEnd());
}

TEST_F(PageDevice, FullDiskLeavesNoPdfAndTheRoughCopyWhole) {
  ASSERT_TRUE(PrinterStart(document_));
  std::string expected_rough;
  for (int i = 0; i < 300; ++i) {
    Emit("x");
    Emit("\f");
    expected_rough += "x\f";
  }
  // The document outgrows what the file system lets us write.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 20000;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ended = PrinterEnd();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(ended);
  EXPECT_EQ(TraceLine("message IMERRCRI"), "message IMERRCRI Erro ao criar arquivo.");
  EXPECT_FALSE(Exists(dir_ + "/carta.pdf"));
  EXPECT_EQ(printing::ListDir(dir_), (std::vector<std::string>{"carta.txt", "rascunho.txt"}));
  EXPECT_EQ(ReadFile(rough_), expected_rough);
}

TEST_F(PageDevice, LongNamesAreCut) {
  // A path of about 500 characters whose file name alone is 250.
  std::string dir = dir_;
  for (int i = 0; i < 2; ++i) dir += "/" + std::string(100, 'd');
  ASSERT_EQ(std::system(("mkdir -p " + Quote(dir)).c_str()), 0);
  const std::string name = dir + "/" + std::string(246, 'n') + ".txt";
  ASSERT_GT(name.size(), 450u);
  std::ofstream(name) << "x";
  ASSERT_TRUE(PrinterStart(name));
  Line("nome longo");
  ASSERT_TRUE(PrinterEnd());
  const std::string pdf = dir + "/" + std::string(200, 'n') + ".pdf";
  EXPECT_EQ(printing::PdfPages(pdf), 1);
  // The document's title is cut to 200 characters as well.
  const std::string info = printing::Run("pdfinfo " + Quote(pdf));
  const size_t title = info.find(name.substr(0, 200));
  ASSERT_NE(title, std::string::npos) << info;
  EXPECT_EQ(info[title + 200], '\n') << info;
}

TEST_F(PageDevice, RoughCopyIsUtf8WithEveryControlString) {
  std::ofstream(rough_) << "anterior";
  ASSERT_TRUE(PrinterStart(document_));
  Emit(platform::Utf8ToCp1252("Ação"));
  Emit("\r\n");
  Emit("\r");
  Emit("\n");
  Emit("\f");
  SelectStyle(kStyleBold);
  Emit("fim");
  // Whole at every page end; the rest by the end of the job. The old rough
  // copy is there until the new one is complete.
  EXPECT_EQ(RoughInProgress(), "Ação\r\n\r\n\f");
  EXPECT_EQ(ReadFile(rough_), "anterior");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(ReadFile(rough_), "Ação\r\n\r\n\ffim");
  // The next job starts it afresh.
  ASSERT_TRUE(PrinterStart(document_));
  Emit("outro");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(ReadFile(rough_), "outro");
}

TEST_F(PageDevice, RoughCopyOfALongPageIsWrittenAtLineEnds) {
  ASSERT_TRUE(PrinterStart(document_));
  const std::string line =
      platform::Utf8ToCp1252("linha de texto com acentuação: ") + std::string(40, 'x');
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    Emit(line.substr(0, 20));
    Emit(line.substr(20));
    Emit("\r\n");
    expected += platform::Cp1252ToUtf8(line) + "\r\n";
  }
  Emit("resto");
  // Part of the page is out already, and it ends where a line ends.
  const std::string early = RoughInProgress();
  EXPECT_GT(early.size(), 0u);
  EXPECT_LT(early.size(), expected.size());
  EXPECT_EQ(early, expected.substr(0, early.size()));
  EXPECT_EQ(early.substr(early.size() - 2), "\r\n");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(ReadFile(rough_), expected + "resto");
  EXPECT_EQ(RoughInProgress(), "(none)");
}

TEST_F(PageDevice, RoughCopyIsWholeWhenTheProgramStopsAtOnce) {
  // As Ctrl+Break leaves: exit in the middle of a page.
  EXPECT_EXIT(
      {
        if (!PrinterStart(document_)) std::_Exit(1);
        Emit("primeira");
        Emit("\f");
        Emit("interrompida");
        std::exit(255);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(ReadFile(rough_), "primeira\finterrompida");
}

TEST_F(PageDevice, RoughCopyAtHomeWithoutRascunho) {
  Set("RASCUNHO", "");
  ASSERT_TRUE(PrinterStart(document_));
  Emit("em casa");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(ReadFile(root_ + "/home/rascunho"), "em casa");
}

TEST_F(PageDevice, PrintingGoesOnWithoutARoughCopy) {
  Set("RASCUNHO", "/proc/rascunho-impossivel");
  ASSERT_TRUE(PrinterStart(document_));
  Line("sem rascunho");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(printing::PdfPages(dir_ + "/carta.pdf"), 1);
}

TEST_F(PageDevice, AnUnwritableRoughCopyIsSaid) {
  Set("RASCUNHO", "/proc/rascunho-impossivel");
  ASSERT_TRUE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("message IMERRRAS"),
            "message IMERRRAS Não foi possível gravar o rascunho em ");
  EXPECT_EQ(TraceLine("speak /proc"), "speak /proc/rascunho-impossivel");
  EXPECT_EQ(TraceLine("beep"), "beep");
  Line("sem rascunho");
  ASSERT_TRUE(PrinterEnd());
  // Where the rough copy went is not claimed at the end.
  EXPECT_EQ(TraceLine("message IMRASCUN"), "");
}

// The page settings of a large font on A4: the last line and column are
// lowered to what the paper takes, said, and every glyph lands inside the
// printable area.
TEST_F(PageDevice, SettingsPastThePaperAreFittedToIt) {
  struct Case {
    int font, spacing;
  } cases[] = {{14, 1}, {14, 3}, {20, 2}, {12, 1}};
  for (const Case& c : cases) {
    PrintSettings = PrintSettingsRecord{};
    PrintSettings.FontSize = c.font;
    PrintSettings.Spacing = c.spacing;
    mark_ = keys::TraceMark();
    ASSERT_TRUE(PrinterStart(document_));
    const int tlh = PageMetrics.TextLineHeight;
    EXPECT_LE(PageMetrics.BottomY + tlh, PageMetrics.AreaHeight) << c.font << " " << c.spacing;
    EXPECT_LE(PrintSettings.LastColumn * PageMetrics.CharWidth, PageMetrics.AreaWidth);
    const bool fitted = !TraceLine("page-fitted").empty();
    EXPECT_EQ(fitted, c.font != 12) << c.font;
    EXPECT_EQ(!TraceLine("message IMPAPLIN").empty(), fitted);
    // The setting itself stays; the page holds what the paper takes.
    EXPECT_EQ(PrintSettings.LastLine, 56);
    const int last_line = LastLineOnPaper();
    EXPECT_EQ(last_line < 56, fitted) << c.font << " " << c.spacing;
    EXPECT_EQ(PageMetrics.BottomY,
              (last_line - 1LL) * tlh * (c.spacing + 1) / 2 + PageMetrics.TopY);
    if (c.font == 12) {
      EXPECT_EQ(PrintSettings.LastColumn, 78);
    }
    // The last line that fits, not one less.
    const long long next_bottom =
        static_cast<long long>(last_line) * tlh * (c.spacing + 1) / 2 + PageMetrics.TopY;
    if (fitted) {
      EXPECT_GT(next_bottom + tlh, PageMetrics.AreaHeight);
    }
    for (int line = 1; line <= last_line; ++line) {
      Emit(std::string(static_cast<size_t>(PrintSettings.LastColumn), 'W'));
      Emit("\r\n");
      if (PageMetrics.Y > PageMetrics.BottomY) break;
    }
    ASSERT_TRUE(PrinterEnd());
    const std::string pdf = dir_ + "/carta.pdf";
    const auto words = printing::PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    for (const auto& w : words) {
      EXPECT_GE(w.x_min, kMarginPt - 0.5);
      EXPECT_LE(w.x_max, 595.276 - kMarginPt + 0.5) << c.font;
      EXPECT_LE(w.y_max, 841.89 - kMarginPt + 0.5) << c.font << " " << c.spacing;
    }
    std::remove(pdf.c_str());
  }
}

// Pages are begun only when something is drawn on them: a break after the
// last text leaves no blank sheet, a blank page between texts stays.
TEST_F(PageDevice, NoBlankSheetAfterTheLastText) {
  ASSERT_TRUE(PrinterStart(document_));
  Line("primeira");
  Emit("\f");
  Emit("\f");
  Line("terceira");
  Emit("\f");
  Emit("\r\n");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(printing::PdfPages(dir_ + "/carta.pdf"), 3);
  EXPECT_EQ(TraceLine("job-pages"), "job-pages 3");
  EXPECT_EQ(TraceLine("message IMTOTPAG"), "message IMTOTPAG Páginas impressas: ");
  EXPECT_EQ(TraceLine("message IMRASCUN"), "message IMRASCUN Rascunho gravado em ");
}

TEST_F(PageDevice, AnAbandonedDocumentLeavesNoFile) {
  ASSERT_TRUE(PrinterStart(document_));
  Emit("\r\n");
  Emit("   ");
  EXPECT_FALSE(PrinterHasPrinted());
  Emit("x");
  EXPECT_TRUE(PrinterHasPrinted());
  PrinterAbandon();
  EXPECT_FALSE(Exists(dir_ + "/carta.pdf"));
  EXPECT_EQ(TraceLine("job-end"), "");
  EXPECT_NE(TraceLine("job-abandoned"), "");
  EXPECT_FALSE(PrinterEnd());
}

TEST_F(PageDevice, NothingReachesPaperOrRoughCopyWhilePrintingIsOff) {
  ASSERT_TRUE(PrinterStart(document_));
  Line("visivel1");
  SetPrintingOn(false);
  const int y = PageMetrics.Y;
  Emit("escondido");
  EXPECT_EQ(PageMetrics.X, 9 * 60);
  Emit("\r\n");
  EXPECT_EQ(PageMetrics.Y, y + 113);
  Emit("\f");
  EXPECT_EQ(PageMetrics.Y, PageMetrics.TopY);
  Line("escondido2");
  SetPrintingOn(true);
  Line("visivel2");
  ASSERT_TRUE(PrinterEnd());
  const std::string pdf = dir_ + "/carta.pdf";
  EXPECT_EQ(printing::PdfPages(pdf), 1);
  const std::string text = printing::Run("pdftotext " + Quote(pdf) + " -");
  EXPECT_NE(text.find("visivel1"), std::string::npos);
  EXPECT_NE(text.find("visivel2"), std::string::npos);
  EXPECT_EQ(text.find("escondido"), std::string::npos);
  EXPECT_EQ(ReadFile(rough_), "visivel1\r\nvisivel2\r\n");
  EXPECT_EQ(TraceLine("page"), "");
}

// The ink of a word's box in a rendered page.
struct Ink {
  int dark = 0, red = 0;
  double top_x = 0, bottom_x = 0;  // mean x of the dark pixels, upper and lower half
  int top_row = INT32_MAX, bottom_row = -1;
  int full_rows = 0;  // rows at least 90 % dark across the box
};

Ink InkOf(const printing::Image& image, const printing::Word& w, double scale) {
  Ink ink;
  const int x0 = static_cast<int>(w.x_min * scale), x1 = static_cast<int>(w.x_max * scale);
  const int y0 = static_cast<int>(w.y_min * scale), y1 = static_cast<int>(w.y_max * scale) + 2;
  const int mid = (y0 + y1) / 2;
  int top_n = 0, bottom_n = 0;
  for (int y = y0; y <= y1 && y < image.height; ++y) {
    int row = 0;
    for (int x = x0; x <= x1 && x < image.width; ++x) {
      const unsigned char* p = image.At(x, y);
      const bool dark = p[0] + p[1] + p[2] < 3 * 128;
      if (p[0] > 180 && p[1] < 90 && p[2] < 90) ++ink.red;
      if (!dark) continue;
      ++ink.dark;
      ++row;
      ink.top_row = std::min(ink.top_row, y);
      ink.bottom_row = std::max(ink.bottom_row, y);
      if (y < mid)
        ink.top_x += x, ++top_n;
      else
        ink.bottom_x += x, ++bottom_n;
    }
    if (row >= (x1 - x0) * 9 / 10) ++ink.full_rows;
  }
  if (top_n) ink.top_x /= top_n;
  if (bottom_n) ink.bottom_x /= bottom_n;
  return ink;
}

TEST_F(PageDevice, StylesAreVisibleOnThePage) {
  ASSERT_TRUE(PrinterStart(document_));
  const struct {
    StyleValue style;
    const char* word;
  } lines[] = {
      {0, "HHHHHH"},
      {kStyleBold, "BBBBBB"},
      {kStyleItalic, "IIIIII"},
      {kStyleUnderline, "UUUUUU"},
      {0x0400, "RRRRRR"},  // colour 4: red
  };
  for (const auto& l : lines) {
    SelectStyle(l.style);
    Emit(l.word);
    SelectStyle(0);
    Emit("\r\n");
  }
  // Letters that sit on the baseline and reach the x-height only.
  Emit("nnnn ");
  SelectStyle(kStyleSuperscript);
  Emit("zzz");
  SelectStyle(0);
  Emit(" ");
  SelectStyle(kStyleSubscript);
  Emit("xxx");
  ASSERT_TRUE(PrinterEnd());

  const std::string pdf = dir_ + "/carta.pdf";
  const std::string fonts = printing::Run("pdffonts " + Quote(pdf));
  EXPECT_NE(fonts.find("LiberationMono-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationMono-Italic"), std::string::npos) << fonts;

  const auto words = printing::PdfWords(pdf);
  const int dpi = 150;
  const double scale = dpi / 72.0;
  const printing::Image image = printing::Render(pdf, dpi);
  ASSERT_GT(image.width, 0);
  auto ink = [&](const char* text) {
    const printing::Word* w = printing::FindWord(words, text);
    EXPECT_NE(w, nullptr) << text;
    return w ? InkOf(image, *w, scale) : Ink{};
  };
  const Ink plain = ink("HHHHHH"), bold = ink("BBBBBB"), italic = ink("IIIIII"),
            under = ink("UUUUUU"), red = ink("RRRRRR");
  EXPECT_GT(plain.dark, 100);
  EXPECT_GT(bold.dark, plain.dark * 13 / 10);
  EXPECT_NEAR(plain.top_x - plain.bottom_x, 0, 1);
  EXPECT_GT(italic.top_x - italic.bottom_x, 1.5);
  EXPECT_EQ(plain.full_rows, 0);
  EXPECT_GE(under.full_rows, 1);
  EXPECT_EQ(plain.red, 0);
  EXPECT_GT(red.red, 100);

  const printing::Word* base = printing::FindWord(words, "nnnn");
  const printing::Word* sup = printing::FindWord(words, "zzz");
  const printing::Word* sub = printing::FindWord(words, "xxx");
  ASSERT_TRUE(base && sup && sub);
  // Three quarters of the size, on the plain text's columns.
  EXPECT_NEAR(sup->x_max - sup->x_min, 3 * 45 * kPtPerDot, 0.1);
  EXPECT_NEAR(sup->x_min - base->x_min, 5 * 60 * kPtPerDot, 0.05);
  EXPECT_NEAR(sub->x_min - base->x_min, 9 * 60 * kPtPerDot, 0.05);
  // The superscript's baseline is 32 dots (8 pixels here) above the plain
  // one, the subscript's 10 dots (2.5 pixels) below.
  const Ink ink_base = ink("nnnn"), ink_sup = ink("zzz"), ink_sub = ink("xxx");
  EXPECT_NEAR(ink_base.bottom_row - ink_sup.bottom_row, 8, 1);
  EXPECT_NEAR(ink_sub.bottom_row - ink_base.bottom_row, 2.5, 1);
  EXPECT_LT(ink_sup.bottom_row - ink_sup.top_row, ink_base.bottom_row - ink_base.top_row);
}

// A run of underlined blanks is a line to fill in: its rule is drawn. Plain
// blanks leave only their room, and a page of them alone is no sheet.
TEST_F(PageDevice, UnderlinedBlanksShowTheirRule) {
  ASSERT_TRUE(PrinterStart(document_));
  Emit("     ");
  EXPECT_FALSE(PrinterHasPrinted());
  Emit("Nome:");
  SelectStyle(kStyleUnderline);
  Emit("          ");
  SelectStyle(0);
  Emit("fim   sem");
  Emit("\f");
  Emit("\r\n");
  SelectStyle(kStyleUnderline | 0x0400);
  Emit("        ");
  ASSERT_TRUE(PrinterEnd());

  const std::string pdf = dir_ + "/carta.pdf";
  EXPECT_EQ(printing::PdfPages(pdf), 2);
  const auto words = printing::PdfWords(pdf);
  const printing::Word* nome = printing::FindWord(words, "Nome:");
  const printing::Word* fim = printing::FindWord(words, "fim");
  const printing::Word* sem = printing::FindWord(words, "sem");
  ASSERT_TRUE(nome && fim && sem);
  const int dpi = 300;
  const double scale = dpi / 72.0;
  const printing::Image image = printing::Render(pdf, dpi);
  ASSERT_GT(image.width, 0);
  // The gaps between the words, a little inside them.
  const printing::Word underlined{nome->x_max + 2, nome->y_min, fim->x_min - 2, nome->y_max, ""};
  const printing::Word plain{fim->x_max + 2, fim->y_min, sem->x_min - 2, fim->y_max, ""};
  EXPECT_GE(InkOf(image, underlined, scale).full_rows, 1);
  EXPECT_EQ(InkOf(image, plain, scale).dark, 0);
  // On the second page, a red rule of 8 columns and nothing else.
  const printing::Image second = printing::Render(pdf, dpi, 2);
  ASSERT_GT(second.width, 0);
  const printing::Word row{kMarginPt, kMarginPt, kMarginPt + 8 * 60 * kPtPerDot,
                           kMarginPt + 2 * 113 * kPtPerDot, ""};
  const Ink rule = InkOf(second, row, scale);
  EXPECT_GE(rule.full_rows, 1);
  EXPECT_GT(rule.red, 0);
  EXPECT_EQ(printing::Run("pdftotext -f 2 -l 2 " + Quote(pdf) + " - | tr -d ' \\n\\f'"), "");
}

// The colour of a word's ink: the mean of the pixels that are at least 80 %
// as far from white as the farthest one, so that anti-aliased edges do not
// count.
std::array<int, 3> InkColour(const printing::Image& image, const printing::Word& w, double scale) {
  const int x0 = static_cast<int>(w.x_min * scale), x1 = static_cast<int>(w.x_max * scale);
  const int y0 = static_cast<int>(w.y_min * scale), y1 = static_cast<int>(w.y_max * scale);
  auto distance = [](const unsigned char* p) { return 3 * 255 - p[0] - p[1] - p[2]; };
  int far = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) far = std::max(far, distance(image.At(x, y)));
  long sum[3] = {0, 0, 0}, n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const unsigned char* p = image.At(x, y);
      if (far == 0 || distance(p) * 10 < far * 8) continue;
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
      ++n;
    }
  }
  if (n == 0) return {255, 255, 255};
  return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
}

TEST_F(PageDevice, TheEightColours) {
  const std::array<int, 3> expected[] = {
      {0, 0, 0},     {0, 0, 255},   {0, 255, 0},  {0, 255, 255}, {255, 0, 0},
      {255, 0, 255}, {128, 64, 64}, {64, 64, 64}, {0, 0, 0},  // colour 8 and beyond: black
  };
  ASSERT_TRUE(PrinterStart(document_));
  for (int colour = 0; colour < 9; ++colour) {
    SelectStyle(static_cast<StyleValue>(colour << 8 | kStyleBold));
    Emit("cor" + std::to_string(colour) + "MMMMMM");
    // A line end keeps the colour; the text colour is only what was selected.
    Emit("\r\n");
  }
  ASSERT_TRUE(PrinterEnd());
  const std::string pdf = dir_ + "/carta.pdf";
  const auto words = printing::PdfWords(pdf);
  const double scale = 300 / 72.0;
  const printing::Image image = printing::Render(pdf, 300);
  ASSERT_GT(image.width, 0);
  for (int colour = 0; colour < 9; ++colour) {
    const printing::Word* w = printing::FindWord(words, "cor" + std::to_string(colour) + "MMMMMM");
    ASSERT_NE(w, nullptr) << colour;
    const std::array<int, 3> ink = InkColour(image, *w, scale);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(ink[c], expected[colour][c], 40) << "colour " << colour << " component " << c;
  }
}

// ---- destinations ----------------------------------------------------------

TEST_F(PageDevice, WithoutCupsThePdfDestinationIsTheDefault) {
  Set("IMPRESSORA", "");
  ASSERT_TRUE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("printer-start"), "printer-start Arquivo PDF");
  Line("sem cups");
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(printing::PdfPages(dir_ + "/carta.pdf"), 1);
}

TEST_F(PageDevice, ANamedPrinterThatIsGoneStopsTheStart) {
  Set("IMPRESSORA", "laser");
  std::ofstream(rough_) << "anterior";
  EXPECT_FALSE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("message IMPREIMP"), "message IMPREIMP Preparando a impressora");
  EXPECT_EQ(TraceLine("speak A impressora"), "speak A impressora não foi encontrada: laser");
  EXPECT_EQ(ReadFile(rough_), "anterior");
  EXPECT_FALSE(PrinterEnd());
  EXPECT_FALSE(Exists(dir_ + "/carta.pdf"));
}

}  // namespace

namespace {

// Where a document went is heard as its file's and its folder's names, the
// whole path shown only.
TEST(SpokenPlace, NameAndFolderInWords) {
  const std::string home = platform::HomeDirectory();
  struct Case {
    std::string path;
    const char* heard;
  };
  const Case cases[] = {
      {"/tmp/foliante/exemplos/amostra.pdf", "amostra.pdf na pasta exemplos"},
      {home + "/rascunho", "rascunho na pasta pessoal"},
      {"/tmp/texto-1.pdf", "texto 1.pdf na pasta tmp"},
      {"/srv/meus_textos/carta_final.pdf", "carta final.pdf na pasta meus textos"},
      {"/rascunho", "rascunho"},
      {"carta.pdf", "carta.pdf"},
      {"/tmp/Rela\xC3\xA7\xC3\xA3o.pdf", "Rela\xE7\xE3o.pdf na pasta tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpokenPlace(c.path), c.heard) << c.path;
}

}  // namespace
