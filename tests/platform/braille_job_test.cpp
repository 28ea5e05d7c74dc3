// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille documents: a BRF file named like the text beside it (at home
// when that folder takes no file), never replacing one, nothing left behind
// when dropped; a queue that is not there is said to be missing.
#include "platform/braille_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class BrailleJob : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/foliante-brljob-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "texts");
    setenv("HOME", (dir_ / "home").c_str(), 1);
    // No print service: a queue cannot be found.
    setenv("CUPS_SERVER", (dir_ / "no-cupsd.sock").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // One document of `bytes` to the file destination; the file's path.
  std::string WriteBrf(const std::string& text_path, const std::string& bytes) {
    platform::PrintError error;
    EXPECT_TRUE(platform::BrailleJobOpen(std::string(platform::kBrailleFileDestination), text_path,
                                         {}, {}, error));
    EXPECT_TRUE(platform::BrailleJobWrite(bytes));
    const platform::BrailleJobOutcome outcome = platform::BrailleJobClose();
    EXPECT_EQ(outcome.error, platform::PrintError::kNone);
    return outcome.file_path;
  }

  fs::path dir_;
};

TEST_F(BrailleJob, TheFileIsNamedAfterTheTextAndNeverReplacesOne) {
  const std::string text = (dir_ / "texts" / "carta.txt").string();
  EXPECT_EQ(WriteBrf(text, "A\r\n"), (dir_ / "texts" / "carta.brf").string());
  EXPECT_EQ(WriteBrf(text, "B\r\n"), (dir_ / "texts" / "carta-1.brf").string());
  EXPECT_EQ(Read(dir_ / "texts" / "carta.brf"), "A\r\n");
  EXPECT_EQ(Read(dir_ / "texts" / "carta-1.brf"), "B\r\n");
  // A large document crosses the write buffer whole.
  const std::string big(300 * 1000, 'A');
  EXPECT_EQ(Read(WriteBrf(text, big)), big);
}

// Not even root may create files in /proc.
TEST_F(BrailleJob, AFolderThatTakesNoFileSendsItHome) {
  EXPECT_EQ(WriteBrf("/proc/carta.txt", "A\r\n"), (dir_ / "home" / "carta.brf").string());
  setenv("HOME", "/proc", 1);
  platform::PrintError error;
  EXPECT_FALSE(platform::BrailleJobOpen(std::string(platform::kBrailleFileDestination),
                                        "/proc/carta.txt", {}, {}, error));
  EXPECT_EQ(error, platform::PrintError::kCannotCreate);
}

TEST_F(BrailleJob, ADroppedDocumentLeavesNothing) {
  platform::PrintError error;
  ASSERT_TRUE(platform::BrailleJobOpen(std::string(platform::kBrailleFileDestination),
                                       (dir_ / "texts" / "carta.txt").string(), {}, {}, error));
  platform::BrailleJobWrite("A\r\n");
  platform::BrailleJobAbort();
  EXPECT_TRUE(fs::is_empty(dir_ / "texts"));
  EXPECT_EQ(platform::BrailleJobClose().file_path, "") << "nothing is open any more";
}

TEST_F(BrailleJob, AQueueThatIsNotThere) {
  platform::PrintError error;
  EXPECT_FALSE(platform::BrailleJobOpen("relevo", "carta.txt", {}, {}, error));
  EXPECT_EQ(error, platform::PrintError::kNoDestination);
  EXPECT_FALSE(platform::IsEmbosserQueue("relevo"));
  EXPECT_FALSE(platform::IsEmbosserQueue(std::string(platform::kBrailleFileDestination)));
  EXPECT_FALSE(platform::BrailleJobWrite("A")) << "no document is open";
}

}  // namespace
