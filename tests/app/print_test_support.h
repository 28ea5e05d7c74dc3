// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for printing: a private system directory and home, the
// private cupsd of tests/e2e/cupsd.sh, and the poppler tools that read a
// printed PDF back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/page_device.h"
#include "platform/profile.h"
#include "tests/input/key_script.h"

namespace printing {

inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::string MakeTempDir(const char* tag) {
  std::string templ = std::string("/tmp/foliante-") + tag + "-XXXXXX";
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) ? buffer.data() : "";
}

inline void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  if (dir.rfind("/tmp/foliante-", 0) == 0) std::filesystem::remove_all(dir, ignored);
}

// The directory's entries, hidden ones included.
inline std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::istringstream in(Run("ls -A " + Quote(dir)));
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return names;
}

// "Pages:" and "Page size:" of pdfinfo.
inline int PdfPages(const std::string& pdf) {
  std::istringstream in(Run("pdfinfo " + Quote(pdf)));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
  return -1;
}

inline std::string PdfPageSize(const std::string& pdf) {
  std::istringstream in(Run("pdfinfo " + Quote(pdf)));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Page size:", 0) == 0) {
      const size_t start = line.find_first_not_of(' ', 10);
      const size_t end = line.find(" pts");
      return line.substr(start, end - start);
    }
  }
  return "";
}

struct PdfFont {
  std::string name, emb, sub;
};

// The fonts pdffonts lists: name and whether each is embedded and a subset.
inline std::vector<PdfFont> PdfFonts(const std::string& pdf) {
  std::vector<PdfFont> fonts;
  std::istringstream in(Run("pdffonts " + Quote(pdf)));
  bool rows = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("---", 0) == 0) {
      rows = true;
      continue;
    }
    if (!rows) continue;
    // name type... encoding emb sub uni object-number generation
    std::istringstream cols(line);
    std::vector<std::string> c;
    for (std::string w; cols >> w;) c.push_back(w);
    if (c.size() >= 6) fonts.push_back({c[0], c[c.size() - 5], c[c.size() - 4]});
  }
  return fonts;
}

struct Word {
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// Every word of page `page` with its box in points, from pdftotext -bbox.
inline std::vector<Word> PdfWords(const std::string& pdf, int page = 1) {
  const std::string n = std::to_string(page);
  const std::string html = Run("pdftotext -bbox -f " + n + " -l " + n + " " + Quote(pdf) + " -");
  std::vector<Word> words;
  for (size_t at = 0; (at = html.find("<word ", at)) != std::string::npos;) {
    Word w{};
    std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">",
                &w.x_min, &w.y_min, &w.x_max, &w.y_max);
    const size_t open = html.find('>', at) + 1;
    const size_t close = html.find("</word>", open);
    w.text = html.substr(open, close - open);
    words.push_back(w);
    at = close;
  }
  return words;
}

inline const Word* FindWord(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// A page rendered by pdftoppm as RGB.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
};

inline Image Render(const std::string& pdf, int dpi, int page = 1) {
  Image image;
  const std::string ppm = Run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                              " -l " + std::to_string(page) + " " + Quote(pdf));
  int maxval = 0, consumed = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maxval, &consumed) !=
      3)
    return image;
  const size_t start = static_cast<size_t>(consumed) + 1;
  image.rgb.assign(ppm.begin() + static_cast<long>(start), ppm.end());
  if (image.rgb.size() < static_cast<size_t>(image.width) * image.height * 3) image = Image{};
  return image;
}

// A private cupsd with the given queues (the first is CUPS's default), its
// client environment set in this process before any CUPS call.
class PrivateCups {
 public:
  bool Start(const std::vector<std::string>& queues) {
    dir_ = MakeTempDir("cups");
    std::string command = Script() + " start " + Quote(dir_);
    for (const std::string& q : queues) command += " " + Quote(q);
    if (std::system((command + " >/dev/null").c_str()) != 0) return false;
    setenv("CUPS_SERVER", (dir_ + "/cups.sock").c_str(), 1);
    setenv("CUPS_SERVERROOT", (dir_ + "/client").c_str(), 1);
    return true;
  }
  void Stop() {
    if (dir_.empty()) return;
    if (std::system((Script() + " stop " + Quote(dir_)).c_str()) != 0)
      std::fprintf(stderr, "cupsd.sh stop %s failed\n", dir_.c_str());
    RemoveTree(dir_);
  }
  bool WaitJobs() { return std::system((Script() + " wait-jobs " + Quote(dir_)).c_str()) == 0; }
  std::string Lp(const std::string& args) const {
    return Run("env CUPS_SERVER=" + Quote(dir_ + "/cups.sock") + " " + args);
  }
  // The completed jobs, one line each.
  std::vector<std::string> CompletedJobs() const {
    std::vector<std::string> jobs;
    std::istringstream in(Lp("lpstat -W completed -o"));
    for (std::string line; std::getline(in, line);) jobs.push_back(line);
    return jobs;
  }
  std::string Output(const std::string& queue) const { return dir_ + "/out/" + queue + ".pdf"; }
  const std::string& dir() const { return dir_; }

 private:
  static std::string Script() {
    return Quote(std::string(FOLIANTE_SOURCE_DIR) + "/tests/e2e/cupsd.sh");
  }
  std::string dir_;
};

// A suite's private system directory and home under a fresh directory,
// which it returns; the trace is this process's own and the sound silent.
inline std::string MakeSuiteHome(const char* tag) {
  keys::TracePath();
  const std::string root = MakeTempDir(tag);
  setenv("AUDIRA_SYSDIR", (root + "/sys").c_str(), 1);
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::filesystem::create_directories(root + "/sys");
  std::filesystem::create_directories(root + "/home");
  return root;
}

// What the page device tests share: settings of section FOLIANTE, the trace
// since the test began, and a line of print.
class PrintingTest : public ::testing::Test {
 protected:
  static void Set(const std::string& key, const std::string& value) {
    ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", key, value));
  }

  // The first trace line since mark_ that starts with `prefix`, or "".
  std::string TraceLine(const std::string& prefix) const {
    for (const std::string& line : keys::TraceSince(mark_)) {
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return "";
  }

  void Line(const std::string& text) {
    Emit(text);
    Emit("\r\n");
  }

  size_t mark_ = 0;
};

// The suites that print through a private cupsd, in a private system
// directory and home: SetUpTestSuite calls StartSuite, and each test
// asserts started_.
class CupsSuite : public PrintingTest {
 protected:
  // `queues`: as PrivateCups::Start takes them.
  static void StartSuite(const char* tag, const std::vector<std::string>& queues) {
    root_ = MakeSuiteHome(tag);
    cups_ = new PrivateCups;
    started_ = cups_->Start(queues);
  }
  static void TearDownTestSuite() {
    cups_->Stop();
    delete cups_;
    cups_ = nullptr;
    RemoveTree(root_);
  }

  inline static std::string root_;
  inline static PrivateCups* cups_ = nullptr;
  inline static bool started_ = false;
};

}  // namespace printing
