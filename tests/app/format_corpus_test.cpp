// SPDX-License-Identifier: GPL-3.0-or-later
// The formatter's corpus: every text of tests/app/format_corpus (the first
// 8 bytes choose the settings, as for the fuzz target; the rest is the text)
// printed twice on the PDF destination must give exactly the rough copy and
// the PDF word places kept in tests/app/format_expected. Between them the
// texts use every format command, page ranges, headers, footnotes that
// cross pages and the three spacings.
//
// After a change meant to alter the printed result, write the expected files
// anew with FOLIANTE_WRITE_CORPUS=1 set and read their difference before
// committing it.
#include <dirent.h>

#include <algorithm>
#include <cstdio>

#include "tests/app/format_print_support.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using formatting::FormatPrintTest;
using formatting::ReadFile;

const std::string kCorpus = std::string(FOLIANTE_SOURCE_DIR) + "/tests/app/format_corpus";
const std::string kExpected = std::string(FOLIANTE_SOURCE_DIR) + "/tests/app/format_expected";

std::vector<std::string> CorpusNames() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(kCorpus.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every word of the PDF, a line each: page, box in points to the
// hundredth, text.
std::string WordPlaces(const std::string& pdf) {
  std::string out;
  const int pages = printing::PdfPages(pdf);
  for (int page = 1; page <= pages; ++page) {
    for (const printing::Word& w : printing::PdfWords(pdf, page)) {
      char box[96];
      std::snprintf(box, sizeof box, "%d %.2f %.2f %.2f %.2f ", page, w.x_min, w.y_min, w.x_max,
                    w.y_max);
      out += box + w.text + "\n";
    }
  }
  return out;
}

class FormatCorpus : public FormatPrintTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(FormatCorpus, PrintsAsKept) {
  const std::string name = GetParam();
  const std::string seed = ReadFile(kCorpus + "/" + name);
  ASSERT_GE(seed.size(), 8u);
  PrintSettings = fuzzing::SettingsFromBytes(reinterpret_cast<const uint8_t*>(seed.data()));
  // A job the page device refuses (a footnote font of size 0 has no
  // metrics) is a result to keep as well.
  const std::string pdf = Print(seed.substr(8), 2);
  const std::string rough = ReadFile(rough_);
  const std::string words = pdf.empty() ? "no document\n" : WordPlaces(pdf);
  const std::string rough_path = kExpected + "/" + name + ".rascunho";
  const std::string words_path = kExpected + "/" + name + ".palavras";
  if (std::getenv("FOLIANTE_WRITE_CORPUS")) {
    std::ofstream(rough_path, std::ios::binary) << rough;
    std::ofstream(words_path, std::ios::binary) << words;
    GTEST_SKIP() << "written: " << rough_path << " and " << words_path;
  }
  EXPECT_EQ(rough, ReadFile(rough_path)) << rough_path;
  EXPECT_EQ(words, ReadFile(words_path)) << words_path;
}

INSTANTIATE_TEST_SUITE_P(Texts, FormatCorpus, ::testing::ValuesIn(CorpusNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
