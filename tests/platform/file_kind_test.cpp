// SPDX-License-Identifier: GPL-3.0-or-later
// Telling texts from files that are not texts by their first bytes: the
// signatures of the files a user's folder holds beside texts, NUL bytes,
// and texts in every encoding the program reads.
#include "platform/file_kind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

TEST(FileKind, SignaturesAndNulBytesAreNotTexts) {
  struct Case {
    const char* name;
    std::string head;
    bool text;
  };
  const Case cases[] = {
      {"PDF", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj", false},
      {"office document (ZIP)", "PK\x03\x04\x14\x00\x06\x00"s, false},
      {"old office document", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", false},
      {"program",
       "\x7F"
       "ELF\x02\x01\x01\x00"s,
       false},
      {"PNG", "\x89PNG\r\n\x1A\n", false},
      {"JPEG", "\xFF\xD8\xFF\xE0", false},
      {"GIF", "GIF89a\x01\x00"s, false},
      {"gzip", "\x1F\x8B\x08\x00"s, false},
      {"a NUL deep in the first 4 KiB", std::string(4000, 'a') + '\0' + "b", false},
      {"a NUL past the first 4 KiB counts not", std::string(4096, 'a') + '\0', true},
      {"ASCII text", "Um texto <IN>negrito<FN>.\n", true},
      {"UTF-8 text with a byte-order mark", "\xEF\xBB\xBFOl\xC3\xA1", true},
      {"CP1252 text", "Cora\xE7\xE3o e p\xE3o\r\n", true},
      {"a text that begins with PK", "PKU e outras siglas", true},
      {"a text about PDF", "%PDF is how a PDF begins", true},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::NotTextKindOfBytes(c.head).empty(), c.text);
  }
  EXPECT_EQ(platform::NotTextKindOfBytes("%PDF-1.7"), "um documento PDF");
}

TEST(FileKind, ReadFromTheFileItself) {
  const fs::path dir = fs::temp_directory_path() / ("foliante-kind-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "carta.txt") << "Prezado senhor,\n";
  std::ofstream(dir / "relatorio.pdf", std::ios::binary) << "%PDF-1.4\n";
  std::ofstream(dir / "sem-nome", std::ios::binary) << "abc"s + '\0' + "def";
  EXPECT_EQ(platform::NotTextKind((dir / "carta.txt").string()), "");
  EXPECT_EQ(platform::NotTextKind((dir / "relatorio.pdf").string()), "um documento PDF");
  EXPECT_EQ(platform::NotTextKind((dir / "sem-nome").string()), "um arquivo binário");
  // The program that runs this test is one.
  EXPECT_EQ(platform::NotTextKind("/proc/self/exe"), "um programa");
  EXPECT_EQ(platform::NotTextKind((dir / "falta.txt").string()), "") << "a missing file";
  EXPECT_EQ(platform::NotTextKind(dir.string()), "") << "a folder is not read";
  // A pipe nobody writes into is neither read nor waited for.
  ASSERT_EQ(mkfifo((dir / "cano").c_str(), 0600), 0);
  EXPECT_EQ(platform::NotTextKind((dir / "cano").string()), "");
  fs::remove_all(dir);
}

}  // namespace
