// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for texts formatted and printed on the PDF destination, as
// the program does it: the job of the copies loop, the rough copy read back
// page by page and the PDF's words with their places.
#pragma once

#include "app/format_run.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "tests/app/format_test_support.h"
#include "tests/app/print_test_support.h"

namespace formatting {

using TextLines = std::vector<std::string>;
using PageList = std::vector<TextLines>;

// A4 in points, and the PDF destination's printable area a sixth of an inch
// inside it.
constexpr double kPageWidthPt = 595.276;
constexpr double kPageHeightPt = 841.89;
constexpr double kMarginPt = 72.0 / 6;
constexpr double kPtPerDot = 72.0 / 600;

class FormatPrintTest : public FormatTest {
 protected:
  void SetUp() override {
    FormatTest::SetUp();
    SetNullPrinter(false);
    rough_ = dir_ + "/rascunho.txt";
    ASSERT_TRUE(
        platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "IMPRESSORA", "Arquivo PDF"));
    ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "RASCUNHO", rough_));
  }
  void TearDown() override {
    FormatTest::TearDown();
    SetNullPrinter(true);
  }

  // The job of the program: the text printed `copies` times with a page
  // break between copies. The PDF's path, or "" when the job failed.
  std::string Print(const std::string& text, int copies = 1) {
    const std::string name = "texto" + std::to_string(files_++);
    const std::string path = dir_ + "/" + name + ".txt";
    std::ofstream(path, std::ios::binary) << text;
    if (!OpenInputFile(path) || !PrinterStart(name, path)) return "";
    for (int copy = 1; copy <= copies; ++copy) {
      if (copy != 1 && !ReopenInputFile()) return "";
      if (!FormatRun()) return "";
      if (copy < copies) Emit("\f");
    }
    CloseInputFile();
    if (!PrinterEnd()) return "";
    return dir_ + "/" + name + ".pdf";
  }

  // The rough copy's lines, page by page (CP1252, as the formatter wrote
  // them).
  PageList RoughPages() const { return SplitPages(platform::Utf8ToCp1252(ReadFile(rough_))); }

  // The words of every page of the PDF.
  static std::vector<std::vector<printing::Word>> PdfPages(const std::string& pdf) {
    std::vector<std::vector<printing::Word>> pages;
    const int count = printing::PdfPages(pdf);
    for (int page = 1; page <= count; ++page) pages.push_back(printing::PdfWords(pdf, page));
    return pages;
  }

  // No glyph of the document outside the printable area.
  static void ExpectOnPaper(const std::string& pdf) {
    for (const auto& page : PdfPages(pdf)) {
      for (const printing::Word& w : page) {
        EXPECT_GE(w.x_min, kMarginPt - 0.5) << w.text;
        EXPECT_LE(w.x_max, kPageWidthPt - kMarginPt + 0.5) << w.text;
        EXPECT_LE(w.y_max, kPageHeightPt - kMarginPt + 0.5) << w.text;
      }
    }
  }

  std::string rough_;
};

}  // namespace formatting
