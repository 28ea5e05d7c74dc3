// SPDX-License-Identifier: GPL-3.0-or-later
// The profile service against files written byte for byte.
#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/file_ops.h"

namespace {

// Runs the profile reader and writer against real bytes on disk. Each test gets a directory of its
// own under /tmp, and AUDIRA_SYSDIR points the service there, so the bare name "AUDIRA.INI" in the
// calls and the path_ used by Write and Read mean one file. A test lays down bytes with Write,
// calls the service, then checks the value it returns or the raw bytes from Read. The failure
// tests also replace the service's file operations, which are shared by the whole process, so they
// must be put back before anything else relies on them.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/profile_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The 1 replaces a value already set. TearDown leaves the variable in place, so without it a
    // second test would still point at the first one's removed directory.
    setenv("AUDIRA_SYSDIR", dir_.c_str(), 1);
    path_ = dir_ + "/AUDIRA.INI";
  }
  void TearDown() override {
    // With an error code, a removal that fails is not thrown out of the teardown and does not fail
    // the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // next call. Old contents are truncated, and binary mode keeps CRLF as given.
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream f(path_, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir_, path_;
};

// The test passes "padrao" as the default, so that value in expected means the key was not found,
// while an empty string means it was found with nothing after the sign.
struct ReadCase {
  const char* file;
  const char* section;
  const char* key;
  const char* expected;
};

TEST_F(ProfileTest, ReadsWithWindowsRules) {
  const ReadCase cases[] = {
      {"[FOLIANTE]\nTamFonte=14\n", "FOLIANTE", "TamFonte", "14"},
      {"[foliante]\ntamfonte = 14 \n", "FOLIANTE", "TAMFONTE", "14"},
      {"[ FOLIANTE ]\r\nTamFonte=14\r\n", "FOLIANTE", "TamFonte", "14"},
      {"[FOLIANTE]\nTamFonte=\n", "FOLIANTE", "TamFonte", ""},
      {"[FOLIANTE]\nOutra=1\n", "FOLIANTE", "TamFonte", "padrao"},
      {"[OUTRA]\nTamFonte=14\n", "FOLIANTE", "TamFonte", "padrao"},
      {"[FOLIANTE]\nTamFonte=1\nTamFonte=2\n", "FOLIANTE", "TamFonte", "1"},
      {"[FOLIANTE]\n;TamFonte=9\nTamFonte=3\n", "FOLIANTE", "TamFonte", "3"},
      {"[FOLIANTE]\nNome=\"  entre aspas  \"\n", "FOLIANTE", "Nome", "  entre aspas  "},
      {"[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"},
      {"[A]\nK=valor=com=iguais\n", "A", "K", "valor=com=iguais"},
      // A UTF-8 file reads as CP1252.
      {"[A]\nK=ação\n", "A", "K", "a\xE7\xE3o"},
      // A CP1252 file reads as it is.
      {"[A]\nK=a\xE7\xE3o\n", "A", "K", "a\xE7\xE3o"},
  };
  for (const ReadCase& c : cases) {
    // The same path is rewritten at once for every case, so a copy kept from the case before would
    // show up here as a wrong value.
    Write(c.file);
    EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", c.section, c.key, "padrao"), c.expected)
        << c.file;
  }
}

TEST_F(ProfileTest, MissingFileGivesDefaultAndLongValuesAreCut) {
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", "padrao"), "padrao");
  Write("[A]\nK=" + std::string(300, 'x') + "\n");
  // The size counts a place for the terminator: 11 leaves 10 characters, and with no size given
  // 255 of the 300 come back.
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", "").size(), 255u);
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", "", 11), std::string(10, 'x'));
}

TEST_F(ProfileTest, ReadsIntegers) {
  Write("[A]\nN=42\nM=-7\nX=12abc\nL=abc\nE=\n");
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "N", 0), 42);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "M", 0), -7);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "X", 0), 12);
  // The default stands in only for a missing key. Text without leading digits, or no text, counts
  // as 0, while "12abc" gives the digits it starts with, 12.
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "L", 5), 0);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "E", 5), 0);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "Z", 5), 5);
  // Whatever bytes a value holds, a key that is there is not a missing one.
  Write("[A]\nU=\x01\n");
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "U", 5), 0);
}

// Both before and after are whole files, compared byte for byte. The value is handed over in
// CP1252, whatever encoding the file has.
struct WriteCase {
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

TEST_F(ProfileTest, WritesKeepingEveryOtherLine) {
  const WriteCase cases[] = {
      // Replaced in place, comments and other keys untouched.
      {"; nota\n[A]\nK=1\nJ=2\n", "A", "k", "9", "; nota\n[A]\nk=9\nJ=2\n"},
      // Added at the end of its section, before the blank line.
      {"[A]\nJ=2\n\n[B]\nX=1\n", "A", "K", "9", "[A]\nJ=2\nK=9\n\n[B]\nX=1\n"},
      // A missing section goes to the end of the file.
      {"[A]\nJ=2\n", "B", "K", "9", "[A]\nJ=2\n[B]\nK=9\n"},
      // CRLF files stay CRLF.
      {"[A]\r\nK=1\r\n", "A", "K", "2", "[A]\r\nK=2\r\n"},
      // A UTF-8 file gets UTF-8.
      {"[A]\nK=ação\n", "A", "K", "p\xE3o", "[A]\nK=pão\n"},
      // Only the first of duplicate keys is the key.
      {"[A]\nK=1\nK=2\n", "A", "K", "3", "[A]\nK=3\nK=2\n"},
  };
  for (const WriteCase& c : cases) {
    Write(c.before);
    ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", c.section, c.key, c.value));
    EXPECT_EQ(Read(), c.after) << c.before;
  }
}

TEST_F(ProfileTest, CreatesAMissingFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "FOLIANTE", "TamFonte", "12"));
  EXPECT_EQ(Read(), "[FOLIANTE]\nTamFonte=12\n");
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "FOLIANTE", "TamFonte", ""), "12");
  // ls -A also lists names that start with a dot, so a hidden leftover would raise the count above
  // the one entry that is the file itself.
  EXPECT_EQ(std::system(("test $(ls -A " + dir_ + " | wc -l) -eq 1").c_str()), 0);
}

TEST_F(ProfileTest, ReadOnlyFileIsNotWrittenAndStaysWhole) {
  Write("[A]\nK=1\n");
  // Renaming a new file over this one needs write permission on the directory only, so the file's
  // own mode has to be respected separately.
  chmod(path_.c_str(), 0444);
  EXPECT_FALSE(platform::WriteProfileString("AUDIRA.INI", "A", "K", "2"));
  EXPECT_EQ(Read(), "[A]\nK=1\n");
}

TEST_F(ProfileTest, UnwritableDirectoryFailsWithoutHarm) {
  // Nobody can create files under /proc, not even root, so the failure does not depend on who runs
  // the test.
  EXPECT_FALSE(platform::WriteProfileString("/proc/nao-existe/AUDIRA.INI", "A", "K", "2"));
}

TEST_F(ProfileTest, WritesThroughASymbolicLinkToItsTarget) {
  const std::string target = dir_ + "/real.ini";
  std::ofstream(target, std::ios::binary) << "[A]\nK=1\n";
  // The relative target resolves from the directory of the link, not from the working directory.
  ASSERT_EQ(symlink("real.ini", path_.c_str()), 0);
  ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "A", "K", "2"));
  struct stat st;
  // lstat looks at the link itself. A rename onto the link's name would have left a plain file
  // here, with the target still holding K=1.
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(), "[A]\nK=2\n");
}

TEST_F(ProfileTest, TemporariesOfAKilledSaveAreRemovedByTheNextSave) {
  // Both names have the same shape, the file's name with a dot and six characters, so only their
  // age can tell them apart.
  const std::string stale = path_ + ".Ab12Cd", fresh = path_ + ".Xy34Zw";
  std::ofstream(stale) << "[A]\n";
  std::ofstream(fresh) << "[A]\n";
  const timespec old_times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), old_times, 0), 0);
  ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "A", "K", "1"));
  EXPECT_NE(access(stale.c_str(), F_OK), 0) << "a leftover of a killed save stays";
  // One just made may be another program's save under way.
  EXPECT_EQ(access(fresh.c_str(), F_OK), 0);
}

// A version of the file that was read and kept must not hide a later change
// by another program, even one that keeps the file's size.
TEST_F(ProfileTest, AChangeByAnotherProgramIsSeen) {
  Write("[A]\nK=1\n");
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", ""), "1");
  // The pause gives the service an unchanged file that it may keep. The next Write is again 8
  // bytes long, so the size cannot give the change away.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", ""), "1");
  Write("[A]\nK=2\n");
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", ""), "2");
  ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "A", "J", "3"));
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "J", ""), "3");
  unlink(path_.c_str());
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", "gone"), "gone");
}

// Faults put in through the file operations: whatever fails, the file keeps
// its old contents, nothing is left beside it and the write says false.
namespace faults {
int g_fail_at = 0;  // which call of the kind fails: 1 the first
int g_calls = 0;
// With g_fail_at at 3, two calls write 4 bytes each and the third finds the disk full, as does
// each call after it.
ssize_t FullDisk(int fd, const void* data, size_t count) {
  if (++g_calls >= g_fail_at) {
    errno = ENOSPC;
    return -1;
  }
  // Short writes are legal for write, so the caller has to go on from where the last one ended.
  return ::write(fd, data, count < 4 ? count : 4);
}
int FsyncFails(int) {
  errno = EIO;
  return -1;
}
int CloseFails(int fd) {
  ::close(fd);
  // Set after the real close, which frees the descriptor and could otherwise change errno.
  errno = EIO;
  return -1;
}
int RenameFails(const char*, const char*) {
  errno = EXDEV;
  return -1;
}
}  // namespace faults

TEST_F(ProfileTest, AFailedWriteLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    platform::FileOperations ops;
    int fail_at;
  };
  // Each set starts from the system's operations and replaces one, so the steps before the fault
  // really happen.
  platform::FileOperations full = platform::SystemFileOperations();
  full.write = faults::FullDisk;
  platform::FileOperations no_sync = platform::SystemFileOperations();
  no_sync.fsync = faults::FsyncFails;
  platform::FileOperations no_close = platform::SystemFileOperations();
  no_close.close = faults::CloseFails;
  platform::FileOperations no_rename = platform::SystemFileOperations();
  no_rename.rename = faults::RenameFails;
  const Case cases[] = {
      {"disk full at once", full, 1}, {"disk full midway", full, 3},    {"fsync fails", no_sync, 0},
      {"close fails", no_close, 0},   {"rename refused", no_rename, 0},
  };
  // The long line makes the file need more than two writes of 4 bytes, so that "midway" is
  // reached.
  const std::string before = "[A]\nK=1\nLonga=" + std::string(40, 'x') + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(before);
    // The count runs on between cases, so without this reset the later ones would fail at the
    // wrong call.
    faults::g_calls = 0;
    faults::g_fail_at = c.fail_at;
    platform::SetFileOperations(c.ops);
    const bool written = platform::WriteProfileString("AUDIRA.INI", "A", "K", "2");
    // Put back before any check, since the operations outlive this case and the reads below must
    // not meet the fault.
    platform::SetFileOperations(platform::SystemFileOperations());
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", ""), "1");
    EXPECT_EQ(std::system(("test $(ls -A " + dir_ + " | wc -l) -eq 1").c_str()), 0);
  }
}

}  // namespace
