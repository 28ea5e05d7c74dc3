// SPDX-License-Identifier: GPL-3.0-or-later
// foliante-mbrola as a person runs it: a phoneme file in, a WAVE file out,
// standard input and output with "-", errors with the line, and the lists
// of phonemes and diphones.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mbrola_test_util.h"

namespace {

// Runs the command-line program through the shell and checks its exit status and what it prints or
// writes. Shell collects standard output and the status into a Result, and the fixture supplies
// the paths, quoted for the shell. Audio is checked by the WAVE header and by size: 44 header
// bytes, then 16 samples per millisecond at two bytes each.
struct Result {
  int status;
  std::string out;
};

// Only standard output is captured, so tests that want the error text add 2>&1. In a pipeline the
// status is that of the last command, here the program under test. A status of -1 means popen
// failed or the command was ended by a signal.
Result Shell(const std::string& command) {
  Result r{-1, ""};
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Reads a 32-bit little-endian number; s must hold at least at + 4 bytes. Going through uint8_t
// stops bytes above 0x7f from being sign-extended. Bytes 80 3e 00 00 give 0x3e80, which is 16000.
uint32_t Little(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

class MbrolaCommandTest : public ::testing::Test {
 protected:
  // Keeps spaces and dollar signs from the shell; s itself must not contain a single quote.
  std::string Quoted(const std::string& s) { return "'" + s + "'"; }
  const std::string command_ = FOLIANTE_MBROLA_COMMAND;
  const std::string db_ = mbrtest::DatabasePath();
  const std::string dir_ = ::testing::TempDir();
};

TEST_F(MbrolaCommandTest, RendersAPhonemeFileToAWaveFile) {
  const std::string pho = dir_ + "/frase.pho", wav = dir_ + "/frase.wav";
  std::ofstream(pho) << "; bola\n_ 50\nb 70 0 120\nO 150 50 130\nl 60\n6 140 100 100\n_ 50\n";
  Result r = Shell(Quoted(command_) + " " + Quoted(db_) + " " + Quoted(pho) + " " + Quoted(wav));
  ASSERT_EQ(r.status, 0);
  std::ifstream in(wav, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(image.size(), 44u);
  EXPECT_EQ(image.substr(0, 4), "RIFF");
  EXPECT_EQ(image.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Little(image, 24), 16000u);
  // The RIFF size leaves out its own first 8 bytes, and the data size at offset 40 leaves out the
  // whole 44-byte header.
  EXPECT_EQ(Little(image, 4), image.size() - 8);
  EXPECT_EQ(Little(image, 40), image.size() - 44);
  EXPECT_EQ(image.size() - 44, 520u * 16 * 2);
  std::remove(pho.c_str());
  std::remove(wav.c_str());
}

TEST_F(MbrolaCommandTest, StandardInputAndOutput) {
  Result r = Shell("printf '_ 20\\na 100\\n_ 20\\n' | " + Quoted(command_) + " -t 2 " +
                   Quoted(db_) + " - -");
  ASSERT_EQ(r.status, 0);
  ASSERT_GE(r.out.size(), 44u);
  EXPECT_EQ(r.out.substr(0, 4), "RIFF");
  // -t 2 doubles the 140 ms of input to 280 ms.
  EXPECT_EQ(r.out.size() - 44, 280u * 16 * 2);
}

TEST_F(MbrolaCommandTest, ErrorsNameTheLineAndNoErrorMakesSilence) {
  Result r = Shell("printf '_ 20\\na 100\\nqq 50\\n' | " + Quoted(command_) + " " + Quoted(db_) +
                   " - /dev/null 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("line 3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("qq"), std::string::npos) << r.out;
  r = Shell("printf '_ 20\\na 100\\nqq 50\\n' | " + Quoted(command_) + " -e " + Quoted(db_) +
            " - -");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size() - 44, 170u * 16 * 2);
  r = Shell(Quoted(command_) + " /nonexistent/br4 - - </dev/null 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("/nonexistent/br4"), std::string::npos) << r.out;
  // Misuse of the command line, here no arguments or a ratio that is not a number, exits with 2;
  // bad input or a missing database exits with 1.
  EXPECT_EQ(Shell(Quoted(command_) + " 2>/dev/null").status, 2);
  EXPECT_EQ(Shell(Quoted(command_) + " -t x " + Quoted(db_) + " - - 2>/dev/null").status, 2);
}

TEST_F(MbrolaCommandTest, ListsPhonemesAndDiphones) {
  Result r = Shell(Quoted(command_) + " --phonemes " + Quoted(db_));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 4), "_\na\n");
  // The newlines on both sides make this match a whole line, not part of a longer name.
  EXPECT_NE(r.out.find("\n6~\n"), std::string::npos);
  r = Shell(Quoted(command_) + " --diphones " + Quoted(db_));
  ASSERT_EQ(r.status, 0);
  // One line for each ordered pair of the 39 phonemes except one: 1520.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 39 * 39 - 1);
  EXPECT_NE(r.out.find("\nL tS\n"), std::string::npos);
}

// A line longer than the synthesiser takes ends the run at once with its
// line number, before the writer has finished: the command never holds more
// than one line. The writer here sends the limit and a little more and keeps
// its end open; a command that waited for the end of the line or of the
// input would still be reading when the deadline passes.
TEST_F(MbrolaCommandTest, ALineOverTheLimitEndsTheRunWithoutWaitingForItsEnd) {
  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 2);
    close(to_child[1]);
    close(from_child[0]);
    execl(command_.c_str(), command_.c_str(), db_.c_str(), "-", "/dev/null", nullptr);
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  const std::string text = "_ 20\na 100\n" + std::string(4096 + 500, 'a');
  ASSERT_EQ(write(to_child[1], text.data(), text.size()), ssize_t(text.size()));
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    usleep(10000);
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(to_child[1]);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(from_child[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(from_child[0]);
  ASSERT_EQ(done, pid) << "still reading the endless line after 10 s";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find("line 3"), std::string::npos) << err;
  EXPECT_NE(err.find("4096"), std::string::npos) << err;
}

// A NUL is no character of a phoneme line: it is an error with its line
// number, not a silent end of the line; endless zeros end at the first.
TEST_F(MbrolaCommandTest, ANulIsAnErrorWithItsLine) {
  struct Case {
    const char* input;
    const char* line;
  };
  for (const Case& c : {Case{"printf '_ 20\\na 100\\0 qq\\n_ 20\\n' |", "line 2"},
                        Case{"< /dev/zero timeout 10", "line 1"}}) {
    Result r = Shell(std::string(c.input) + " " + Quoted(command_) + " " + Quoted(db_) +
                     " - /dev/null 2>&1");
    EXPECT_EQ(r.status, 1) << c.input << ": " << r.out;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.input << ": " << r.out;
    EXPECT_NE(r.out.find("NUL"), std::string::npos) << c.input << ": " << r.out;
  }
}

// Each option takes its value within its range and nothing else; anything
// else, or a name too many or too few, is the usage and exit status 2 before
// any input is read. -l sets the rate the WAVE header gives.
TEST_F(MbrolaCommandTest, OptionsAreTakenOnlyWithinTheirRanges) {
  struct Case {
    const char* options;
    int status;
  };
  const Case cases[] = {
      {"-e -t 0.05 -f 20 -v 0 -l 4000", 0},
      {"-t 20 -f 0.05 -v 100 -l 96000 -e -e", 0},
      {"-t 0.04", 2},
      {"-f 21", 2},
      {"-v 100.5", 2},
      {"-v -1", 2},
      {"-v nan", 2},
      {"-v inf", 2},
      {"-l 3999", 2},
      {"-t 1.5x", 2},
      {"-t ''", 2},
      {"-x 1", 2},
      {"--", 2},
  };
  for (const Case& c : cases) {
    Result r = Shell("printf '_ 20\\na 100\\n_ 20\\n' | " + Quoted(command_) + " " + c.options +
                     " " + Quoted(db_) + " - - 2>&1");
    EXPECT_EQ(r.status, c.status) << c.options << ": " << r.out;
    const std::string start = c.status == 0 ? "RIFF" : "usage: foliante-mbrola";
    EXPECT_EQ(r.out.substr(0, start.size()), start) << c.options;
  }
  const std::string listed = Quoted(command_) + " " + Quoted(db_);
  for (const std::string& args : {listed + " -", listed + " - - extra", Quoted(command_) + " -t",
                                  Quoted(command_) + " --phonemes " + Quoted(db_) + " extra"})
    EXPECT_EQ(Shell(args + " </dev/null 2>/dev/null").status, 2) << args;
  Result r = Shell("printf '_ 20\\n' | " + Quoted(command_) + " -l 8000 " + Quoted(db_) + " - -");
  ASSERT_EQ(r.status, 0);
  ASSERT_GE(r.out.size(), 44u);
  EXPECT_EQ(Little(r.out, 24), 8000u);
}

}  // namespace
