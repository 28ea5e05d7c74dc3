// SPDX-License-Identifier: GPL-3.0-or-later
// The console with no display: draws nothing and waits only for wake-ups
// and for the signals that end a program. Stands on an eventfd and a pipe
// for signals, so waiting costs no CPU.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/console_backend.h"

namespace platform {
namespace {

ConsoleEvents g_events;
int g_wake_fd = -1;
int g_signal_pipe[2] = {-1, -1};

void OnSignal(int sig) {
  const unsigned char b = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t r = write(g_signal_pipe[1], &b, 1);
}

// Nothing can type here, so a signal is the only way to end a wait: it ends
// the program as on a terminal (a hang-up as the close box, the others as
// Ctrl+Break). The handlers also keep the sound library's own from taking
// these signals and dropping them.
bool Open(const ConsoleEvents& events, const std::string&) {
  g_events = events;
  if (g_wake_fd < 0) g_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (g_signal_pipe[0] < 0 && pipe2(g_signal_pipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
  }
  return true;
}

void HandleSignals() {
  unsigned char sig;
  while (g_signal_pipe[0] >= 0 && read(g_signal_pipe[0], &sig, 1) == 1) {
    if (sig == SIGHUP) {
      if (g_events.close) g_events.close();
    } else if (g_events.cancel) {
      g_events.cancel();
    }
  }
}
void Close() {}
void DrawRun(int, int, const unsigned char*, int, int, int) {}
bool ScrollUp(int, int, int) {
  return true;
}
void Present(int, int) {}
void SetCaret(bool) {}
void SetTitle(const std::string&) {}

void Pump(bool block) {
  if (g_wake_fd < 0) return;
  pollfd p[2] = {{g_wake_fd, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
  if (poll(p, 2, block ? -1 : 0) > 0 && (p[0].revents & POLLIN)) {
    uint64_t n;
    [[maybe_unused]] ssize_t r = read(g_wake_fd, &n, sizeof n);
  }
  HandleSignals();
}

void Wake() {
  if (g_wake_fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t r = write(g_wake_fd, &one, sizeof one);
}

std::string g_clipboard;
bool g_clipboard_set = false;

// Tests type key-ups into the console themselves.
bool ReportKeyReleases(bool) {
  return true;
}

const ConsoleBackend kNull = {
    "nenhum", Open, Close, DrawRun,           ScrollUp,          Present,          SetCaret,
    SetTitle, Pump, Wake,  ReportKeyReleases, KeepClipboardText, KeptClipboardText};

}  // namespace

void KeepClipboardText(const std::string& cp1252) {
  g_clipboard = cp1252;
  g_clipboard_set = true;
}

bool KeptClipboardText(std::string& cp1252) {
  cp1252 = g_clipboard;
  return g_clipboard_set;
}

const ConsoleBackend* NullBackend() {
  if (g_wake_fd < 0) g_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return &kNull;
}

}  // namespace platform
