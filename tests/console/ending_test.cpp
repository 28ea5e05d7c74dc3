// SPDX-License-Identifier: GPL-3.0-or-later
// The ways out of the program with no display: the signals that end a
// program reach the console's wait and end it in order, even once the
// sound library has started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "console/window.h"
#include "platform/sound.h"

namespace {

struct SignalCase {
  const char* name;
  int signal;
  int exit_code;
};

// A hang-up is the close box; the others are Ctrl+Break.
constexpr SignalCase kCases[] = {
    {"SIGTERM", SIGTERM, 255},
    {"SIGINT", SIGINT, 255},
    {"SIGQUIT", SIGQUIT, 255},
    {"SIGHUP", SIGHUP, 1},
};

// Once with the console alone and once after the sound has started, as the
// program does: the sound library must not take the signals for itself.
TEST(EndingTest, SignalsEndTheWaitInOrder) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const bool sound_first : {false, true}) {
    for (const SignalCase& c : kCases) {
      EXPECT_EXIT(
          {
            if (sound_first) platform::SystemBeep();
            ConsoleOpen();
            raise(c.signal);
            KeyAvailable();
            std::exit(0);
          },
          ::testing::ExitedWithCode(c.exit_code), "")
          << c.name << (sound_first ? " after a beep" : "");
    }
  }
}

// With neither a display nor a terminal nobody could answer a question: the
// program says so and ends instead of waiting for ever. Only an explicit
// request (the tests') gets the console with no display.
TEST(EndingTest, NoWindowAndNoTerminalEndsTheProgram) {
  EXPECT_EXIT(
      {
        unsetenv("AUDIRA_CONSOLE");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        // No controlling terminal, and standard input and output are no
        // terminal either.
        setsid();
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        ConsoleOpen();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "não há janela nem terminal");
  EXPECT_EXIT(
      {
        setsid();
        ConsoleOpen();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
