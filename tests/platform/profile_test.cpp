// The profile service against files written byte for byte.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/profile_test_XXXXXX";
    dir_ = mkdtemp(dir);
    setenv("AUDIRA_SYSDIR", dir_.c_str(), 1);
    path_ = dir_ + "/AUDIRA.INI";
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream f(path_, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir_, path_;
};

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
    Write(c.file);
    EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", c.section, c.key, "padrao"), c.expected)
        << c.file;
  }
}

TEST_F(ProfileTest, MissingFileGivesDefaultAndLongValuesAreCut) {
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", "padrao"), "padrao");
  Write("[A]\nK=" + std::string(300, 'x') + "\n");
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", "").size(), 255u);
  EXPECT_EQ(platform::GetProfileString("AUDIRA.INI", "A", "K", "", 11), std::string(10, 'x'));
}

TEST_F(ProfileTest, ReadsIntegers) {
  Write("[A]\nN=42\nM=-7\nX=12abc\nL=abc\nE=\n");
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "N", 0), 42);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "M", 0), -7);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "X", 0), 12);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "L", 5), 0);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "E", 5), 0);
  EXPECT_EQ(platform::GetProfileInt("AUDIRA.INI", "A", "Z", 5), 5);
}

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
  EXPECT_EQ(std::system(("test $(ls -A " + dir_ + " | wc -l) -eq 1").c_str()), 0);
}

TEST_F(ProfileTest, ReadOnlyFileIsNotWrittenAndStaysWhole) {
  Write("[A]\nK=1\n");
  chmod(path_.c_str(), 0444);
  EXPECT_FALSE(platform::WriteProfileString("AUDIRA.INI", "A", "K", "2"));
  EXPECT_EQ(Read(), "[A]\nK=1\n");
}

TEST_F(ProfileTest, UnwritableDirectoryFailsWithoutHarm) {
  EXPECT_FALSE(platform::WriteProfileString("/proc/nao-existe/AUDIRA.INI", "A", "K", "2"));
}

}  // namespace
