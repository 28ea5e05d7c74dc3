// SPDX-License-Identifier: GPL-3.0-or-later
// Key probe for the end-to-end tests: opens the console as the program does
// and writes every byte taken from the key queue, one decimal number a line,
// to the file named by --saida (standard output without it), and shows them
// on the screen, a new line after each Enter.
//
//   --segura FILE   reads no key until FILE exists, so that keys pile up in
//                   the queue as they do while the program is busy; writes
//                   "na fila N" whenever the count changes meanwhile
//   --copia TEXT    F2 puts TEXT (UTF-8 on the command line) on the
//                   clipboard; F3 pastes and writes "colado" and the bytes
//   --acorda        from another thread, 300 ms after "pronto", posts the
//                   sound device's buffer-done notice while the probe sleeps
//                   in WaitMessage; writes "acordou DEVICE HEADER" when the
//                   notice reaches its handler
//   --escreve TEXT  writes TEXT (UTF-8 on the command line, control bytes
//                   as they are) to the console in one write, before
//                   "pronto"; each --escreve is a write of its own
//   --caixa TEXT    shows TEXT in a message box after "pronto", then goes
//                   on taking keys
//   --eventos       skips the queue and writes what the window backend
//                   reports: "desce VK MODS", "sobe VK MODS", "car BYTE MODS"
//
// The probe ends as the program does: by the close box, Ctrl+Break or a
// hang-up.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/display_settings.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/console_backend.h"
#include "platform/text.h"

namespace {

FILE* g_out = stdout;

void Line(const std::string& text) {
  std::fprintf(g_out, "%s\n", text.c_str());
  std::fflush(g_out);
}

void Show(const std::string& text) {
  ConsoleWrite(text.data(), text.size());
}

void EventPressed(int vk, unsigned mods) {
  Line("desce " + std::to_string(vk) + " " + std::to_string(mods));
}
void EventReleased(int vk, unsigned mods) {
  Line("sobe " + std::to_string(vk) + " " + std::to_string(mods));
}
void EventCharacter(unsigned char byte, unsigned mods) {
  Line("car " + std::to_string(byte) + " " + std::to_string(mods));
}
bool g_woken = false;
void WaveDone(uintptr_t device, uintptr_t header) {
  g_woken = true;
  Line("acordou " + std::to_string(device) + " " + std::to_string(header));
}

bool g_closed = false;
void EventClose() {
  g_closed = true;
}
void EventRepaint(int, int, int, int) {}
void EventFocus(bool) {}
void EventCancel() {
  g_closed = true;
}
void EventNotice(const std::string&) {}

// The window backend by itself, to see the order of key-downs and key-ups
// that the queue does not keep.
int RunEvents() {
  LoadDisplaySettings();
  const platform::ConsoleBackend* window = platform::WindowBackend();
  const platform::ConsoleEvents events = {EventPressed, EventReleased, EventCharacter, EventClose,
                                          EventRepaint, EventFocus,    EventCancel,    EventNotice};
  if (!window || !window->open(events, "SONDA DE EVENTOS")) {
    std::fprintf(stderr, "keyprobe: sem janela\n");
    return 1;
  }
  const unsigned char text[] = "SONDA DE EVENTOS";
  window->draw_run(0, 0, text, sizeof text - 1, 15, 1);
  window->present(0, 1);
  Line("pronto");
  while (!g_closed) window->pump(true);
  Line("fechado");
  window->close();
  return 0;
}

// What the command line asks of the probe.
struct Options {
  std::string hold, copy_text, box_text;
  std::vector<std::string> writes;
  bool events = false, wake = false;
};

// False, with the reason on standard error, for an argument the probe
// does not know or an output file it cannot open.
bool ReadOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--saida" && i + 1 < argc) {
      g_out = std::fopen(argv[++i], "w");
      if (!g_out) {
        std::perror(argv[i]);
        return false;
      }
    } else if (arg == "--segura" && i + 1 < argc) {
      o.hold = argv[++i];
    } else if (arg == "--copia" && i + 1 < argc) {
      o.copy_text = platform::Utf8ToCp1252(argv[++i]);
    } else if (arg == "--escreve" && i + 1 < argc) {
      o.writes.push_back(platform::Utf8ToCp1252(argv[++i]));
    } else if (arg == "--caixa" && i + 1 < argc) {
      o.box_text = platform::Utf8ToCp1252(argv[++i]);
    } else if (arg == "--acorda") {
      o.wake = true;
    } else if (arg == "--eventos") {
      o.events = true;
    } else {
      std::fprintf(stderr, "keyprobe: argumento desconhecido: %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

// Takes no key until `file` exists, saying how many wait in the queue.
void HoldKeysUntil(const std::string& file) {
  Line("segurando");
  int queued = 0;
  while (access(file.c_str(), F_OK) != 0) {
    PauseMs(20);
    if (KeyQueueCount() != queued) Line("na fila " + std::to_string(queued = KeyQueueCount()));
  }
  Line("solto " + std::to_string(KeyQueueCount()));
}

// Sleeps in WaitMessage until another thread's buffer-done notice reaches
// its handler.
void AwaitPostedNotice() {
  SetWaveDoneHandler(WaveDone);
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PostConsoleMessage(ConsoleMessage::kWaveDone, 7, 9);
  });
  while (!g_woken) {
    WaitMessage();
    PumpMessages();
  }
  poster.join();
}

// Writes what the clipboard pastes into a buffer filled with 'x', up to
// the end the paste gives it.
void ReportPaste() {
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  PasteFromClipboard(buffer, sizeof buffer);
  std::string bytes;
  for (size_t i = 0; i < sizeof buffer && buffer[i]; ++i) {
    bytes += " " + std::to_string(static_cast<uint8_t>(buffer[i]));
  }
  Line("colado" + bytes);
}

// Every byte of the key queue, for good; after the extended prefix, F2
// copies `copy_text` (when there is one) and F3 pastes.
[[noreturn]] void TakeKeys(const std::string& copy_text) {
  bool extended = false;
  for (;;) {
    const uint8_t k = WaitKey();
    Line(std::to_string(k));
    Show(std::to_string(k) + (k == 13 ? " \r\n" : " "));
    if (extended && k == 60 && !copy_text.empty()) {
      CopyToClipboard(copy_text);
      Line("copiado");
    } else if (extended && k == 61) {
      ReportPaste();
    }
    extended = !extended && k == 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadOptions(argc, argv, o)) return 2;
  if (o.events) return RunEvents();

  ClearScreen();
  SetConsoleTitle("SONDA DE TECLAS");
  SetBackColour(1);
  Show("SONDA DE TECLAS");
  SetBackColour(0);
  Show("\r\n");
  if (!o.hold.empty()) HoldKeysUntil(o.hold);
  for (const std::string& text : o.writes) Show(text);
  Line("pronto");
  if (!o.box_text.empty()) {
    ShowMessageBox(o.box_text);
    Line("caixa fechada");
  }
  if (o.wake) AwaitPostedNotice();
  TakeKeys(o.copy_text);
}
