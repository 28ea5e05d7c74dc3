// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for the formatter: a private home and system directory, the
// page device with no printer behind it (real geometry and fonts of the PDF
// destination), every emitted piece recorded, and the text to format
// written to a file and opened the way the program opens it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/format_run.h"
#include "app/input_file.h"
#include "app/page_device.h"
#include "app/print_settings.h"
#include "app/text_reader.h"
#include "console/window.h"

namespace formatting {

inline std::string MakeTempDir() {
  char templ[] = "/tmp/foliante-fmt-XXXXXX";
  return mkdtemp(templ) ? templ : "";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One process-wide trace file: the trace is opened once, at its first use.
inline const std::string& TracePath() {
  static const std::string path = [] {
    const std::string dir = MakeTempDir();
    setenv("HOME", dir.c_str(), 1);
    setenv("AUDIRA_SYSDIR", dir.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string trace = dir + "/trace";
    setenv("AUDIRA_TRACE", trace.c_str(), 1);
    return trace;
  }();
  return path;
}

// The lines of every page of printed text: pages split at "\f", lines at
// "\r\n"; a last empty line after the final "\r\n" is left out.
inline std::vector<std::vector<std::string>> SplitPages(const std::string& text) {
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      pages.back().push_back(line);
      line.clear();
      ++i;
    } else if (text[i] == '\f') {
      if (!line.empty()) pages.back().push_back(line);
      line.clear();
      pages.emplace_back();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) pages.back().push_back(line);
  return pages;
}

struct Piece {
  std::string text;
  StyleValue style;
  int x, y;
  bool printing;
};

class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace_start_ = ReadFile(TracePath()).size();
    dir_ = MakeTempDir();
    PrintSettings = PrintSettingsRecord{};
    // Plain geometry unless a test says otherwise: no margin, text from the
    // first line, no joining tricks beyond the defaults.
    PrintSettings.FirstColumn = 1;
    PrintSettings.LastColumn = 40;
    PrintSettings.FirstLine = 1;
    SetNullPrinter(true);
    SetEmitObserver([this](const EmitRecord& r) {
      pieces_.push_back({std::string(r.piece), r.style, r.x, r.y, r.printing});
    });
  }

  void TearDown() override {
    SetEmitObserver({});
    if (started_) PrinterEnd();
    CloseInputFile();
    while (KeyAvailable()) WaitKey();
  }

  void Start() {
    if (started_) return;
    ASSERT_TRUE(PrinterStart("teste"));
    started_ = true;
  }

  // A new sheet for the next case of a table, and nothing recorded yet.
  void Fresh() {
    if (started_) {
      SetPrintingOn(true);
      Emit("\f");
    }
    pieces_.clear();
  }

  // Writes `text` to a file and opens it as the text to print.
  void Open(const std::string& text) {
    const std::string path = dir_ + "/texto" + std::to_string(files_++) + ".txt";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_TRUE(OpenInputFile(path));
  }

  // One run over `text`; the printer is started on first use. The run's
  // context stays in context_ for the test to look at.
  bool Format(const std::string& text) {
    Start();
    Open(text);
    ForgetWrongCommands();
    const bool finished = FormatRun(context_);
    CloseInputFile();
    return finished;
  }

  // What reached the rough copy: the printed pieces, as emitted.
  std::string Printed() const {
    std::string out;
    for (const Piece& p : pieces_)
      if (p.printing) out += p.text;
    return out;
  }

  // The printed lines of every page.
  std::vector<std::vector<std::string>> Pages() const { return SplitPages(Printed()); }

  std::vector<std::string> Lines() const {
    std::vector<std::string> all;
    for (const auto& page : Pages()) all.insert(all.end(), page.begin(), page.end());
    return all;
  }

  // The trace written since the test began.
  std::string Trace() const { return ReadFile(TracePath()).substr(trace_start_); }

  // Text pieces (no control strings) that were printed.
  std::vector<Piece> TextPieces() const {
    std::vector<Piece> out;
    for (const Piece& p : pieces_)
      if (p.printing && p.text != "\r\n" && p.text != "\f" && p.text != "\r" && p.text != "\n")
        out.push_back(p);
    return out;
  }

  std::vector<Piece> pieces_;
  RunContext context_{PrintSettings, PageMetrics};
  std::string dir_;
  bool started_ = false;
  int files_ = 0;
  size_t trace_start_ = 0;
};

}  // namespace formatting
