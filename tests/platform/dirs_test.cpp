// SPDX-License-Identifier: GPL-3.0-or-later
// What a path names, and files found whatever the case of their names.
#include "platform/dirs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

namespace {

// Each test gets its own fresh directory under /tmp, which TearDown removes with everything in it,
// so files made by one test cannot match a lookup in another.
class DirsTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X's in place.
    char dir[] = "/tmp/dirsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next call looks for it.
  void Touch(const std::string& name) { std::ofstream(root_ + "/" + name) << "x"; }
  std::string root_;
};

TEST_F(DirsTest, TellsFilesFromDirectories) {
  Touch("file");
  mkdir((root_ + "/sub").c_str(), 0755);
  EXPECT_TRUE(platform::IsRegularFile(root_ + "/file"));
  EXPECT_FALSE(platform::IsDirectory(root_ + "/file"));
  EXPECT_TRUE(platform::IsDirectory(root_ + "/sub"));
  EXPECT_FALSE(platform::IsRegularFile(root_ + "/sub"));
  EXPECT_TRUE(platform::PathExists(root_ + "/sub"));
  EXPECT_FALSE(platform::PathExists(root_ + "/none"));
  EXPECT_FALSE(platform::IsDirectory(root_ + "/none"));
}

TEST_F(DirsTest, FindsAFileWhoseNameDiffersOnlyInCase) {
  Touch("_Zero.WAV");
  Touch("exact.wav");
  // Differs from "exact.wav" only in case, so the first lookup below shows that the exact spelling
  // wins.
  Touch("Exact.wav");
  mkdir((root_ + "/PASTA.wav").c_str(), 0755);
  EXPECT_EQ(platform::ExistingFileAnyCase(root_ + "/exact.wav"), root_ + "/exact.wav");
  EXPECT_EQ(platform::ExistingFileAnyCase(root_ + "/_zero.wav"), root_ + "/_Zero.WAV");
  // A directory of that name is not a file.
  EXPECT_EQ(platform::ExistingFileAnyCase(root_ + "/pasta.wav"), "");
  EXPECT_EQ(platform::ExistingFileAnyCase(root_ + "/missing.wav"), "");
  EXPECT_EQ(platform::ExistingFileAnyCase(root_ + "/"), "");
  // The folder is missing, so "_Zero.WAV" one level up must not be returned.
  EXPECT_EQ(platform::ExistingFileAnyCase(root_ + "/none/_zero.wav"), "");
}

}  // namespace
