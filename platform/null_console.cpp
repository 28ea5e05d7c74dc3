// The console with no display: draws nothing and waits only for wake-ups.
// Stands on an eventfd, so waiting costs no CPU.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/console_backend.h"

namespace platform {
namespace {

int g_wake_fd = -1;

bool Open(const ConsoleEvents&, const std::string&) {
  if (g_wake_fd < 0) g_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return true;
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
  pollfd p{g_wake_fd, POLLIN, 0};
  if (poll(&p, 1, block ? -1 : 0) > 0) {
    uint64_t n;
    [[maybe_unused]] ssize_t r = read(g_wake_fd, &n, sizeof n);
  }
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
