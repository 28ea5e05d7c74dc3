// SPDX-License-Identifier: GPL-3.0-or-later
// The text to print as the system gives it: regular files as they are,
// pipes copied whole so that they can be read again, and what is no text
// refused with its reason.
#include "platform/text_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using platform::OpenTextSource;
using platform::TextSourceFault;

std::string ReadAll(FILE* f) {
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  return out;
}

class TextSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/fonteXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
  }
  void TearDown() override {
    const std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_;
};

TEST_F(TextSourceTest, WhatIsRefusedAndWhy) {
  mkdir((root_ + "/pasta").c_str(), 0755);
  ASSERT_EQ(symlink("laco-b", (root_ + "/laco-a").c_str()), 0);
  ASSERT_EQ(symlink("laco-a", (root_ + "/laco-b").c_str()), 0);
  const struct {
    std::string path;
    TextSourceFault fault;
  } cases[] = {
      {root_ + "/nada.txt", TextSourceFault::kNotFound},
      {root_ + "/pasta", TextSourceFault::kDirectory},
      {root_ + "/laco-a", TextSourceFault::kLinkLoop},
      {"/dev/zero", TextSourceFault::kNotText},
      {"/dev/null", TextSourceFault::kNotText},
  };
  for (const auto& c : cases) {
    TextSourceFault fault = TextSourceFault::kNone;
    bool copied = true;
    EXPECT_EQ(OpenTextSource(c.path, {}, fault, copied), nullptr) << c.path;
    EXPECT_EQ(fault, c.fault) << c.path;
    EXPECT_FALSE(copied);
  }
}

TEST_F(TextSourceTest, ARegularFileIsReadInPlace) {
  const std::string path = root_ + "/texto.txt";
  std::ofstream(path) << "um texto\n";
  TextSourceFault fault;
  bool copied = true;
  FILE* f = OpenTextSource(path, {}, fault, copied);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(copied);
  EXPECT_EQ(fault, TextSourceFault::kNone);
  EXPECT_EQ(ReadAll(f), "um texto\n");
  std::fclose(f);
}

// Standard input from a pipe ("-" and /dev/stdin): copied whole, so that it
// reads again from its start.
TEST_F(TextSourceTest, StandardInputFromAPipeIsCopied) {
  for (const char* name : {"-", "/dev/stdin"}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text(100000, 'p');  // more than a pipe holds at once
    std::thread writer([&] {
      size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fds[1]);
    });
    const int saved = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    TextSourceFault fault;
    bool copied = false;
    FILE* f = OpenTextSource(name, {}, fault, copied);
    dup2(saved, STDIN_FILENO);
    close(saved);
    writer.join();
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(copied);
    EXPECT_EQ(ReadAll(f), text);
    ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(f).size(), text.size()) << "read again for the next copy";
    std::fclose(f);
  }
}

// A named pipe is read when its writer comes within a few seconds, and
// refused when nobody writes into it.
TEST_F(TextSourceTest, NamedPipes) {
  const std::string fifo = root_ + "/fila";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = write(fd, "pela fila\n", 10);
    close(fd);
  });
  TextSourceFault fault;
  bool copied = false;
  FILE* f = OpenTextSource(fifo, {}, fault, copied);
  writer.join();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(copied);
  EXPECT_EQ(ReadAll(f), "pela fila\n");
  std::fclose(f);

  EXPECT_EQ(OpenTextSource(fifo, {}, fault, copied), nullptr);
  EXPECT_EQ(fault, TextSourceFault::kNoWriter);
}

// A pipe that does not end is bounded: the reading stops at the limit with
// its own fault, and the watcher, called while the writer is silent too,
// can stop it.
TEST_F(TextSourceTest, APipeIsReadWithinItsLimitAndCanBeStopped) {
  struct Case {
    const char* what;
    uint64_t limit;
    bool writer_stops;
    TextSourceFault fault;
  } cases[] = {
      {"endless writer past the limit", 300000, false, TextSourceFault::kTooLarge},
      {"silent writer stopped by the watcher", UINT64_MAX, false, TextSourceFault::kStopped},
      {"text under the limit", 300000, true, TextSourceFault::kNone},
  };
  // The writer cut off by the limit must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const bool silent = c.fault == TextSourceFault::kStopped;
    std::atomic<bool> done{false};
    std::thread writer([&] {
      const std::string piece(silent ? 10 : 4096, 'x');
      for (int i = 0; !done && i < (c.writer_stops ? 20 : 1000000); ++i) {
        if (write(fds[1], piece.data(), piece.size()) <= 0) break;
        if (silent) break;
      }
      while (!c.writer_stops && !done) usleep(1000);
      close(fds[1]);
    });
    const int saved = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    int watched = 0;
    uint64_t seen = 0;
    platform::StreamReading reading;
    reading.limit = c.limit;
    reading.watch = [&](uint64_t bytes) {
      seen = bytes;
      return ++watched < 5;
    };
    if (!silent) reading.watch = {};
    TextSourceFault fault;
    bool copied = false;
    FILE* f = OpenTextSource("-", reading, fault, copied);
    done = true;
    dup2(saved, STDIN_FILENO);
    close(saved);
    writer.join();
    EXPECT_EQ(fault, c.fault) << c.what;
    if (c.fault == TextSourceFault::kNone) {
      ASSERT_NE(f, nullptr) << c.what;
      EXPECT_EQ(ReadAll(f).size(), 20u * 4096) << c.what;
      std::fclose(f);
    } else {
      EXPECT_EQ(f, nullptr) << c.what;
    }
    if (silent) {
      EXPECT_EQ(watched, 5) << c.what;
      EXPECT_EQ(seen, 10u) << c.what;
    }
  }
}

}  // namespace
