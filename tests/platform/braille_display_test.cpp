// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille display without a server that answers: no server at all, and
// a server address on the loopback that takes connections and never says a
// word. Either way the display stays absent, nothing is woken, and neither
// showing nor stopping waits on it.
#include "platform/braille_display.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_wakes{0};
void CountWake() {
  ++g_wakes;
}

// Shows a few rows over a second, as a console would, and checks that no
// display came of it.
void ShowForAWhile() {
  for (int i = 0; i < 10; ++i) {
    platform::BrailleDisplayShow("Digite o nome do arquivo a imprimir: " + std::to_string(i), i);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(platform::BrailleDisplayWidth(), 0);
  platform::BrailleDisplayKey key;
  EXPECT_FALSE(platform::BrailleDisplayNextKey(key));
  EXPECT_EQ(g_wakes.load(), 0) << "an absent display woke the console";
}

TEST(BrailleDisplayAbsent, NoServerLeavesNoDisplay) {
  // A local socket number nobody listens on.
  setenv("BRLAPI_HOST", ":64999", 1);
  setenv("BRLAPI_AUTH", "/nonexistent/brlapi.key", 1);
  platform::BrailleDisplayStart(CountWake);
  ShowForAWhile();
  platform::BrailleDisplayStop();
}

TEST(BrailleDisplayAbsent, ASilentServerNeverHoldsTheCaller) {
  // A listener that never accepts: the kernel completes the connection, and
  // the BrlAPI greeting never comes.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int number = -1;
  for (int n = 30000; n < 30200 && number < 0; ++n) {
    address.sin_port = htons(static_cast<uint16_t>(4101 + n));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) number = n;
  }
  ASSERT_GE(number, 0);
  ASSERT_EQ(listen(listener, 8), 0);
  setenv("BRLAPI_HOST", ("127.0.0.1:" + std::to_string(number)).c_str(), 1);
  setenv("BRLAPI_AUTH", "/nonexistent/brlapi.key", 1);
  platform::BrailleDisplayStart(CountWake);
  ShowForAWhile();
  // The worker may still be in the greeting: stopping gives up on it.
  platform::BrailleDisplayStop();
  close(listener);
}

}  // namespace
