// SPDX-License-Identifier: GPL-3.0-or-later
// The console on a Braille display, against a real BRLTTY started for each
// test with its virtual driver ("vr"), which this test plays as a 40-cell
// display: what the display shows as the cursor moves, panning, the line
// keys, routing and the dots of its keyboard as queued keys.
#include "console/braille_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/braille.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCells = 40;

std::string Brltty() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    std::string path = std::string(dir) + "/brltty";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// BRLTTY with its BrlAPI server at :N, a key file of its own, and the
// virtual driver waiting for its display on a socket in a scratch folder.
class PrivateBrltty {
 public:
  bool Start() {
    const std::string brltty = Brltty();
    if (brltty.empty()) return false;
    char folder[] = "/tmp/foliante-brl-test.XXXXXX";
    if (!mkdtemp(folder)) return false;
    dir_ = folder;
    {
      std::ofstream key(dir_ / "key");
      key << "foliante-test-key-" << getpid();
    }
    chmod((dir_ / "key").c_str(), 0600);
    for (int tries = 0; tries < 50; ++tries) {
      number_ = 22000 + static_cast<int>((getpid() * 7 + tries * 13) % 20000);
      if (!fs::exists("/var/lib/BrlAPI/" + std::to_string(number_))) break;
    }
    brltty_ = brltty;
    return Launch();
  }
  // Starts it (again) at the same address.
  bool Launch() {
    fs::remove(dir_ / "vr.sock");
    const std::vector<std::string> args = {
        brltty_,
        "-n",
        "-q",
        "-b",
        "vr",
        "-d",
        "server:" + (dir_ / "vr.sock").string(),
        "-x",
        "no",
        "-s",
        "no",
        "-t",
        "pt",
        "-M",
        "1",
        "-A",
        "host=:" + std::to_string(number_) + ",auth=keyfile:" + (dir_ / "key").string(),
        "-f",
        "/dev/null",
        "-F",
        "/dev/null",
        "-U",
        dir_.string(),
        "-W",
        dir_.string(),
        "-P",
        (dir_ / "pid").string()};
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> argv;
      argv.reserve(args.size() + 1);
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    const std::string api = "/var/lib/BrlAPI/" + std::to_string(number_);
    for (int i = 0; i < 200 && !(fs::exists(api) && fs::exists(dir_ / "vr.sock")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(api) && fs::exists(dir_ / "vr.sock");
  }
  void Stop() {
    // BRLTTY ends on SIGTERM once its display lets go; a display still
    // connected may keep it, and then it is ended as a crash would end it.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      bool gone = false;
      for (int i = 0; i < 100 && !gone; ++i) {
        gone = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!gone) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    pid_ = -1;
  }
  ~PrivateBrltty() {
    Stop();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string Host() const { return ":" + std::to_string(number_); }
  std::string KeyFile() const { return (dir_ / "key").string(); }
  std::string DriverSocket() const { return (dir_ / "vr.sock").string(); }

 private:
  fs::path dir_;
  std::string brltty_;
  int number_ = 0;
  pid_t pid_ = -1;
};

// The display side of the virtual driver's protocol: "cells", then text and
// dots coming in, keys going out one line at a time.
class VirtualDisplay {
 public:
  bool Connect(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    Send("cells " + std::to_string(kCells));
    return true;
  }
  ~VirtualDisplay() {
    if (fd_ >= 0) close(fd_);
  }
  // A key as the driver names it; the driver reads one command a read, so
  // keys are spaced as fingers space them.
  void Key(const std::string& command) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Send(command);
  }
  // Waits until what the display shows satisfies `done`, pumping the
  // console meanwhile as its waits do.
  bool Until(const std::function<bool()>& done, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      KeyAvailable();
      Read();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool Shows(const std::string& text) {
    return Until([&] { return Trimmed() == text; });
  }
  std::string Trimmed() const { return text_.substr(0, text_.find_last_not_of(' ') + 1); }
  // The 1-based cell under dots 7 and 8; 0 for none.
  int Cursor() const {
    for (size_t i = 0; i < cells_.size(); ++i)
      if (cells_[i].find('7') != std::string::npos && cells_[i].find('8') != std::string::npos)
        return static_cast<int>(i) + 1;
    return 0;
  }

 private:
  void Send(const std::string& line) {
    const std::string out = line + "\n";
    ASSERT_EQ(write(fd_, out.data(), out.size()), static_cast<ssize_t>(out.size()));
  }
  static std::string Quoted(const std::string& line) {
    const size_t open = line.find('"'), close = line.rfind('"');
    return open == std::string::npos || close <= open ? ""
                                                      : line.substr(open + 1, close - open - 1);
  }
  void Read() {
    pollfd p = {fd_, POLLIN, 0};
    while (poll(&p, 1, 0) == 1) {
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      pending_.append(buffer, static_cast<size_t>(n));
    }
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.rfind("Visual", 0) == 0) text_ = Quoted(line);
      if (line.rfind("Braille", 0) == 0) {
        cells_.clear();
        std::string cell;
        for (char c : Quoted(line) + "|") {
          if (c == '|') {
            cells_.push_back(cell);
            cell.clear();
          } else {
            cell += c;
          }
        }
      }
    }
  }

  int fd_ = -1;
  std::string pending_, text_;
  std::vector<std::string> cells_;
};

std::string Queued() {
  std::string out;
  while (KeyQueueCount() > 0) out += static_cast<char>(WaitKey());
  return out;
}

class BrailleDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!brltty_.Start()) GTEST_SKIP() << "brltty cannot be started here";
    setenv("BRLAPI_HOST", brltty_.Host().c_str(), 1);
    setenv("BRLAPI_AUTH", brltty_.KeyFile().c_str(), 1);
    ASSERT_TRUE(display_.Connect(brltty_.DriverSocket()));
    ClearScreen();
    const std::string title = "Programa de impress\xE3o formatada - v2.7";
    ConsoleWrite(title.data(), title.size());
    MoveCursor(1, 3);
    const std::string prompt = "Digite o nome do arquivo a imprimir: abc";
    ConsoleWrite(prompt.data(), prompt.size());
    // The console has taken the display before a test presses its keys.
    CursorAt(1, 3);
    ASSERT_TRUE(display_.Until([&] { return display_.Cursor() == 1; }));
    // The first key after BRLTTY gives the display to a client may be
    // BRLTTY's own (it ends a message of its own): pan until the console
    // has one, then bring the display back with the cursor.
    bool panned = false;
    for (int i = 0; i < 3 && !panned; ++i) {
      display_.Key("FWinRt");
      panned = display_.Until([&] { return display_.Cursor() == 0; }, 1000);
    }
    ASSERT_TRUE(panned);
    CursorAt(2, 3);
    ASSERT_TRUE(display_.Until([&] { return display_.Cursor() == 2; }));
  }
  // The console cursor at column, row, as the console shows it before a wait.
  void CursorAt(int column, int row) {
    MoveCursor(column, row);
    KeyAvailable();
  }

  PrivateBrltty brltty_;
  VirtualDisplay display_;
};

const std::string kPromptStart = "Digite o nome do arquivo a imprimir: abc";

TEST_F(BrailleDisplayTest, ShowsTheCursorsRowInWindowsOfTheDisplaysWidth) {
  struct Case {
    int column;
    std::string shown;
    int cell;
  };
  const Case cases[] = {
      {1, kPromptStart.substr(0, 40), 1},
      {40, kPromptStart.substr(0, 40), 40},
      {41, "", 1},
      {80, "", 40},
      {38, kPromptStart.substr(0, 40), 38},
  };
  for (const Case& c : cases) {
    CursorAt(c.column, 3);
    EXPECT_TRUE(display_.Until([&] {
      return display_.Trimmed() == c.shown && display_.Cursor() == c.cell;
    })) << "column "
        << c.column << ": shows '" << display_.Trimmed() << "', cursor " << display_.Cursor();
  }
  // The screen changes under a still cursor: the display follows the text.
  CursorAt(5, 1);
  EXPECT_TRUE(display_.Shows("Programa de impress\xC3\xA3o formatada - v2.7"));
}

TEST_F(BrailleDisplayTest, PanningAndLineKeysLookAwayUntilTheCursorMoves) {
  CursorAt(10, 3);
  ASSERT_TRUE(display_.Shows(kPromptStart.substr(0, 40)));
  display_.Key("FWinRt");
  EXPECT_TRUE(display_.Until([&] { return display_.Trimmed().empty() && display_.Cursor() == 0; }));
  // At the row's end panning right stays there, and left comes back.
  display_.Key("FWinRt");
  display_.Key("FWinLt");
  EXPECT_TRUE(display_.Until([&] { return display_.Cursor() == 10; }));
  display_.Key("FWinLt");
  display_.Key("LnUp");
  display_.Key("LnUp");
  EXPECT_TRUE(display_.Shows("Programa de impress\xC3\xA3o formatada - v2.7"));
  EXPECT_EQ(display_.Cursor(), 0);
  // Above the top row the line key stays on it.
  display_.Key("LnUp");
  display_.Key("LnDn");
  EXPECT_TRUE(display_.Until([&] { return display_.Trimmed().empty(); }));
  // The cursor moves: the display is back with it.
  CursorAt(11, 3);
  EXPECT_TRUE(display_.Until([&] { return display_.Cursor() == 11; }));
  EXPECT_EQ(display_.Trimmed(), kPromptStart.substr(0, 40));
  EXPECT_EQ(Queued(), "") << "the display's own keys reach no reader";
}

TEST_F(BrailleDisplayTest, RoutingIsAKeyOnlyForReadersThatTakeIt) {
  CursorAt(50, 3);
  ASSERT_TRUE(display_.Until([&] { return display_.Cursor() == 10; }));
  display_.Key("Route 4");
  display_.Until([] { return false; }, 400);
  EXPECT_EQ(Queued(), "") << "nobody reads routing keys";

  const bool before = DisplayTakeRouting(true);
  EXPECT_FALSE(before);
  display_.Key("Route 4");
  ASSERT_TRUE(display_.Until([] { return KeyQueueCount() == 2; }));
  EXPECT_EQ(Queued(), std::string("\0", 1) + static_cast<char>(kCodeDisplayRoute));
  int column = 0, line = 0;
  DisplayRoutedCell(column, line);
  EXPECT_EQ(column, 45) << "cell 5 of the window that starts at column 41";
  EXPECT_EQ(line, 3);
  EXPECT_TRUE(DisplayTakeRouting(before));
}

TEST_F(BrailleDisplayTest, TheReviewIsFollowedAndTakesTheLineKeys) {
  CursorAt(41, 3);
  DisplayFollowReview(1, 7);
  KeyAvailable();
  EXPECT_TRUE(display_.Until([&] {
    return display_.Trimmed() == "Programa de impress\xC3\xA3o formatada - v2.7" &&
           display_.Cursor() == 7;
  }));
  display_.Key("LnDn");
  display_.Key("LnUp");
  ASSERT_TRUE(display_.Until([] { return KeyQueueCount() == 4; }));
  EXPECT_EQ(Queued(), std::string("\0", 1) + static_cast<char>(kCodeDown) + std::string("\0", 1) +
                          static_cast<char>(kCodeUp));
  DisplayFollowCursor();
  KeyAvailable();
  EXPECT_TRUE(display_.Until([&] { return display_.Trimmed().empty() && display_.Cursor() == 1; }));
}

TEST_F(BrailleDisplayTest, DotsAreTypedWithTheCapitalAndNumberSigns) {
  struct Case {
    std::vector<int> dots;
    std::string typed;
  };
  // Dots 1 = 1, 2 = 2, 3 = 4, 4 = 8, 5 = 16, 6 = 32.
  const Case cases[] = {
      {{1, 3, 9}, "abc"},      {{40, 1, 3}, "Ab"},  // one capital sign
      {{40, 40, 1, 3}, "AB"},                       // two: capitals until a reset
      {{60, 1, 3, 26}, "120"},                      // the number sign: a b j are digits
      {{63}, "\xE9"},                               // all six dots
  };
  for (const Case& c : cases) {
    for (int d : c.dots) display_.Key("PassDots " + std::to_string(d));
    EXPECT_TRUE(display_.Until([&] { return KeyQueueCount() >= static_cast<int>(c.typed.size()); }))
        << c.typed;
    display_.Until([] { return false; }, 300);
    EXPECT_EQ(Queued(), c.typed);
    // Entry switched off (it was off already) ends the signs between cases.
    SetBrailleMode(0);
  }
}

TEST_F(BrailleDisplayTest, TheDisplayGoneIsTakenAgainAtTheNextChange) {
  CursorAt(38, 3);
  ASSERT_TRUE(display_.Until([&] { return display_.Cursor() == 38; }));
  brltty_.Stop();
  // The console goes on as before while there is no server.
  for (int column = 1; column <= 20; ++column) CursorAt(column, 3);
  EXPECT_EQ(Queued(), "");
  ASSERT_TRUE(brltty_.Launch());
  VirtualDisplay again;
  ASSERT_TRUE(again.Connect(brltty_.DriverSocket()));
  CursorAt(39, 3);
  EXPECT_TRUE(again.Until([&] { return again.Cursor() == 39; }));
  EXPECT_EQ(again.Trimmed(), kPromptStart.substr(0, 40));
}

}  // namespace
