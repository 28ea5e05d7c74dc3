// SPDX-License-Identifier: GPL-3.0-or-later
// The console's window side: choosing and opening the backend, the key
// queue with its one- and two-byte codes, waiting and pumping, messages
// posted from other threads, and the ways out of the program.
//
// Everything here runs on the UI thread except PostConsoleMessage, which the
// sound device's thread calls; the posted queue is the one place with a lock.
#include "console/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "console/braille.h"
#include "console/braille_display.h"
#include "console/console_internal.h"
#include "console/display_settings.h"
#include "console/keys.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/dirs.h"
#include "platform/text.h"

using platform::ConsoleBackend;

namespace {

// Extended keys: code without and with Ctrl.
struct ExtendedKey {
  int vk;
  uint8_t code;
  uint8_t ctrl_code;
};
constexpr ExtendedKey FunctionKey(int n) {
  return {platform::kVkF1 + n - 1, FunctionKeyCode(n), CtrlFunctionKeyCode(n)};
}
constexpr ExtendedKey kExtendedKeys[] = {
    FunctionKey(1),
    FunctionKey(2),
    FunctionKey(3),
    FunctionKey(4),
    FunctionKey(5),
    FunctionKey(6),
    FunctionKey(7),
    FunctionKey(8),
    FunctionKey(9),
    FunctionKey(10),
    FunctionKey(11),
    FunctionKey(12),
    {platform::kVkInsert, kCodeInsert, kCodeCtrlInsert},
    {platform::kVkDelete, kCodeDelete, kCodeDelete},
    {platform::kVkHome, kCodeHome, kCodeCtrlHome},
    {platform::kVkEnd, kCodeEnd, kCodeCtrlEnd},
    {platform::kVkPrior, kCodePageUp, kCodeCtrlPageUp},
    {platform::kVkNext, kCodePageDown, kCodeCtrlPageDown},
    {platform::kVkUp, kCodeUp, kCodeCtrlUp},
    {platform::kVkDown, kCodeDown, kCodeCtrlDown},
    {platform::kVkLeft, kCodeLeft, kCodeCtrlLeft},
    {platform::kVkRight, kCodeRight, kCodeCtrlRight},
};

constexpr int kQueueSize = 64;
uint8_t g_queue[kQueueSize];
// The modifiers held when each queued byte arrived: keys typed ahead keep
// their own Shift and Alt, whatever is held when they are read.
unsigned g_queue_mods[kQueueSize];
int g_count = 0;

const ConsoleBackend* g_backend = nullptr;
bool g_created = false;
bool g_focused = true;
bool g_reading = false;
bool g_check_break = true;
WaveDoneHandler g_wave_done = nullptr;
struct HandlerEntry {
  ConsoleMessage message;
  MessageHandler handler;
};
constexpr int kHandlerSlots = 8;
HandlerEntry g_handlers[kHandlerSlots] = {};
unsigned g_last_mods = 0;
unsigned g_taken_mods = 0;
KeyWaitHook g_key_wait_hook = nullptr;
std::vector<std::string> g_deferred_reports;  // UTF-8 lines for standard error
ConsoleNoticeHandler g_notice_handler = nullptr;
std::string g_notice;  // CP1252; waiting to be said
bool g_braille_refusal_said = false;

struct Posted {
  ConsoleMessage message;
  uintptr_t first, second;
};
std::mutex g_posted_lock;
std::deque<Posted> g_posted;

bool Append(uint8_t b, unsigned mods = g_last_mods) {
  if (g_count >= kQueueSize) return false;
  g_queue_mods[g_count] = mods;
  g_queue[g_count++] = b;
  return true;
}

// Closing the window ends the program before its work is done.
void OnClose() {
  ConsoleClose(1);
}
void OnRepaint(int l, int t, int r, int b) {
  PaintCells(l, r, t, b);
}
void OnFocus(bool gained) {
  if (!g_backend) return;
  DisplayFocus(gained);
  if (gained) {
    g_focused = true;
    if (g_reading) {
      PresentCursor();
      g_backend->set_caret(true);
    }
  } else {
    if (g_reading) g_backend->set_caret(false);
    g_focused = false;
  }
}
void OnCancel() {
  if (g_check_break) AbortProgram();
}
void OnNotice(const std::string& cp1252) {
  g_notice = cp1252;
}

const platform::ConsoleEvents kEvents = {ConsoleKeyDown, ConsoleKeyUp, ConsoleCharacter, OnClose,
                                         OnRepaint,      OnFocus,      OnCancel,         OnNotice};

// A notice of the backend is said from WaitKey, outside the backend's event
// handling, where the handler may speak and wait.
// True when one was said: saying it pumps, and another may have come.
bool SayNotice() {
  if (g_notice.empty() || !g_notice_handler) return false;
  const std::string notice = std::move(g_notice);
  g_notice.clear();
  g_notice_handler(notice);
  return true;
}

// Said before the terminal takes the screen, so that it stays readable.
void SayNoWindow() {
  if (RequestedConsole() == ConsoleRequest::kWindow)
    std::fprintf(stderr, "foliante: não há janela disponível; uso o terminal.\n");
}

const ConsoleBackend* ChooseBackend() {
  switch (RequestedConsole()) {
    case ConsoleRequest::kNone:
      return platform::NullBackend();
    case ConsoleRequest::kTerminal:
      return platform::TerminalBackend();
    case ConsoleRequest::kWindow:
    case ConsoleRequest::kAny:
      break;
  }
  if (ConsoleTriesWindow()) {
    if (const ConsoleBackend* w = platform::WindowBackend()) return w;
    SayNoWindow();
  }
  return platform::TerminalBackend();
}

void DispatchPosted() {
  for (;;) {
    Posted p;
    {
      std::lock_guard<std::mutex> lock(g_posted_lock);
      if (g_posted.empty()) return;
      p = g_posted.front();
      g_posted.pop_front();
    }
    if (p.message == ConsoleMessage::kWaveDone) {
      if (g_wave_done) g_wave_done(p.first, p.second);
      continue;
    }
    for (const HandlerEntry& entry : g_handlers) {
      if (entry.handler && entry.message == p.message) {
        entry.handler(p.first, p.second);
        break;
      }
    }
  }
}

bool PostedWaiting() {
  std::lock_guard<std::mutex> lock(g_posted_lock);
  return !g_posted.empty();
}

}  // namespace

const ConsoleBackend* ConsoleBackendInUse() {
  return g_backend;
}

bool ConsoleSetKeyReleases(bool on) {
  return g_backend && g_backend->report_key_releases(on);
}

namespace {

// A change of the Braille mode is said in words besides its tones. A mode
// the console cannot give is said once, and the mode stays off.
void ChangeBrailleMode(int mode) {
  const int before = BrailleMode();
  if (SetBrailleMode(mode)) {
    if (BrailleMode() != before)
      g_notice = BrailleMode() == 0 ? "Entrada Braille desligada"
                                    : "Entrada Braille, modo " + std::to_string(BrailleMode());
    return;
  }
  if (g_braille_refusal_said) return;
  g_braille_refusal_said = true;
  g_notice =
      "A entrada Braille precisa da janela ou de um terminal que informe quando as teclas s\xE3o "
      "soltas.";
  ReportOnStandardError(g_notice);
}

}  // namespace

ConsoleRequest RequestedConsole() {
  const char* env = std::getenv("AUDIRA_CONSOLE");
  const std::string_view want = env ? env : "";
  if (want == "janela") return ConsoleRequest::kWindow;
  if (want == "terminal") return ConsoleRequest::kTerminal;
  if (want == "nenhum") return ConsoleRequest::kNone;
  return want.empty() ? ConsoleRequest::kAny : ConsoleRequest::kTerminal;
}

bool ConsoleTriesWindow() {
  const ConsoleRequest want = RequestedConsole();
  return want == ConsoleRequest::kWindow ||
         (want == ConsoleRequest::kAny && platform::DisplayNamed());
}

void ConsoleOpen() {
  if (g_created) return;
  LoadDisplaySettings();
  const ConsoleBackend* chosen = ChooseBackend();
  std::string title = platform::Utf8ToCp1252(platform::ExecutablePath());
  if (title.size() > 79) title.resize(79);
  if (!chosen->open(kEvents, title)) {
    // A window that cannot be made falls back to the terminal, and a
    // terminal that cannot be had to no display at all.
    if (chosen == platform::WindowBackend()) SayNoWindow();
    chosen = chosen == platform::TerminalBackend() ? platform::NullBackend()
                                                   : platform::TerminalBackend();
    if (!chosen->open(kEvents, title)) {
      chosen = platform::NullBackend();
      chosen->open(kEvents, title);
    }
    // Only the tests ask for no display; a user with neither a window nor
    // a terminal could never answer a question, and would wait for ever.
    if (chosen == platform::NullBackend() && RequestedConsole() != ConsoleRequest::kNone) {
      std::fprintf(stderr, "foliante: não há janela nem terminal de onde ler as teclas.\n");
      std::exit(1);
    }
  }
  g_backend = chosen;
  ScreenCreatePlanes(TextAttribute());
  g_created = true;
  PaintCells(0, ScreenColumns, 0, ScreenRows);
  DisplayStart();
  DisplayRefresh();
  if (const int mode = DisplaySettings().BrailleMode; mode != 0) ChangeBrailleMode(mode);
}

void PumpMessages() {
  if (g_backend) g_backend->pump(false);
  DispatchPosted();
  DisplayPump();
}

bool KeyAvailable() {
  ConsoleOpen();
  PumpMessages();
  return g_count > 0;
}

void WaitMessage() {
  ConsoleOpen();
  if (PostedWaiting()) return;
  g_backend->pump(true);
}

uint8_t WaitKey() {
  if (g_key_wait_hook && !KeyAvailable()) g_key_wait_hook();
  SayNotice();
  if (!KeyAvailable()) {
    g_reading = true;
    PresentCursor();
    if (g_focused) g_backend->set_caret(true);
    while (!KeyAvailable()) {
      if (!SayNotice()) g_backend->pump(true);
    }
    if (g_focused) g_backend->set_caret(false);
    g_reading = false;
  }
  const uint8_t b = g_queue[0];
  g_taken_mods = g_queue_mods[0];
  std::memmove(g_queue, g_queue + 1, static_cast<size_t>(--g_count));
  std::memmove(g_queue_mods, g_queue_mods + 1, static_cast<size_t>(g_count) * sizeof(unsigned));
  return b;
}

void PauseMs(int milliseconds) {
  platform::SleepMs(milliseconds);
  PumpMessages();
}

void PostConsoleMessage(ConsoleMessage message, uintptr_t first, uintptr_t second) {
  {
    std::lock_guard<std::mutex> lock(g_posted_lock);
    g_posted.push_back({message, first, second});
  }
  if (const ConsoleBackend* b = g_backend) b->wake();
}

void SetWaveDoneHandler(WaveDoneHandler handler) {
  g_wave_done = handler;
}

void SetMessageHandler(ConsoleMessage message, MessageHandler handler) {
  HandlerEntry* free_slot = nullptr;
  for (HandlerEntry& entry : g_handlers) {
    if (entry.handler && entry.message == message) {
      entry.handler = handler;
      return;
    }
    if (!entry.handler && !free_slot) free_slot = &entry;
  }
  if (handler && free_slot) *free_slot = {message, handler};
}

void SetConsoleTitle(const std::string& cp1252) {
  ConsoleOpen();
  g_backend->set_title(cp1252);
}

void TellNotice(const std::string& cp1252) {
  if (g_notice_handler) g_notice_handler(cp1252);
}

void SetConsoleNoticeHandler(ConsoleNoticeHandler handler) {
  g_notice_handler = handler;
}

void ReportOnStandardError(const std::string& cp1252) {
  if (g_backend != platform::TerminalBackend()) return;
  const std::string line = platform::Cp1252ToUtf8(cp1252) + "\n";
  if (platform::StandardErrorIsTerminal()) {
    g_deferred_reports.push_back(line);
  } else {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
}

void ConsoleAtExit() {
  if (!g_created) return;
  g_check_break = false;
  DisplayStop();
  g_backend->set_title("Programa terminado");
  g_backend->close();
  g_created = false;
  for (const std::string& line : g_deferred_reports) std::fputs(line.c_str(), stderr);
  g_deferred_reports.clear();
  std::fflush(stderr);
}

void AbortProgram() {
  if (g_created && g_focused && g_reading) g_backend->set_caret(false);
  ConsoleAtExit();
  // exit, not _Exit: the sound service closes its devices at exit, so the
  // last sound is handed over whole.
  std::exit(255);
}

void ConsoleClose(int exit_status) {
  // Draining the queue pumps the backend, which may report the close box or
  // a lost terminal again: that report joins the close under way.
  static bool closing = false;
  if (g_created && !closing) {
    closing = true;
    while (KeyAvailable()) WaitKey();
  }
  ConsoleAtExit();
  std::exit(exit_status);
}

void ConsoleCharacter(uint8_t byte, unsigned mods) {
  g_last_mods = mods;
  // Ctrl+E steps through the Braille modes: off, 1, 2, off. Every window
  // and terminal passes it on, where Ctrl+Alt with a function key is kept
  // by the desktop.
  if (byte == kKeyBrailleStep) {
    ChangeBrailleMode(BrailleMode() == 2 ? 0 : BrailleMode() + 1);
    return;
  }
  if (g_count >= kQueueSize) return;
  // While Braille is on, the space bar and the letters type only in chords.
  if (BrailleMode() != 0 &&
      (byte == ' ' || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')))
    return;
  if (mods & kModCtrl) {
    if (byte == kKeyBackspace)
      byte = kKeyCtrlBackspace;
    else if (byte == kKeyEnter)
      byte = kKeyCtrlEnter;
  }
  Append(byte);
}

void ConsoleKeyDown(int vk, unsigned mods) {
  if (g_check_break && vk == platform::kVkCancel && (mods & kModCtrl)) AbortProgram();
  const bool ctrl = mods & kModCtrl;
  g_last_mods = mods;
  if (mods & kModAlt) {
    // Ctrl+Alt+F11 is the next Braille mode, Ctrl+Alt+F12 switches it off.
    if (ctrl && vk == platform::kVkF12 - 1) {
      ChangeBrailleMode(BrailleMode() + 1);
      return;
    }
    if (ctrl && vk == platform::kVkF12) {
      ChangeBrailleMode(0);
      return;
    }
    uint8_t code = 0;
    if (vk >= 'A' && vk <= 'Z') code = AltLetterCode(static_cast<char>(vk));
    if (vk >= '0' && vk <= '9') code = AltDigitCode(static_cast<char>(vk));
    if (code) {
      if (g_count <= kQueueSize - 2) {
        Append(0);
        Append(code);
      }
      return;
    }
  }
  // Alt+F and the other dot keys keep their Alt codes while Braille is on.
  if (BrailleMode() != 0 && !ctrl && BrailleKeyDown(vk)) return;
  if (g_count > kQueueSize - 2) return;
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.vk != vk) continue;
    uint8_t code = k.code;
    if (ctrl)
      code = k.ctrl_code;
    else if (vk == platform::kVkInsert && (mods & kModShift))
      code = kCodeShiftInsert;
    Append(0);
    Append(code);
    return;
  }
}

void ConsoleKeyUp(int vk, unsigned mods) {
  if (BrailleMode() != 0) BrailleKeyUp(vk, mods);
}

int KeyQueueCount() {
  return g_count;
}
void SetKeyWaitHook(KeyWaitHook hook) {
  g_key_wait_hook = hook;
}
unsigned LastKeyMods() {
  return g_taken_mods;
}

bool QueueKeyBytes(const uint8_t* bytes, int count) {
  if (g_count + count > kQueueSize) return false;
  for (int i = 0; i < count; ++i) Append(bytes[i], 0);
  return true;
}

bool TakeStopKey() {
  PumpMessages();
  bool found = false;
  int kept = 0;
  for (int i = 0; i < g_count; ++i) {
    // A two-byte key is kept whole: its second byte is never a stop key.
    const bool extended = g_queue[i] == 0 && i + 1 < g_count;
    if (!extended && (g_queue[i] == kKeyEsc || g_queue[i] == CtrlKey('C'))) {
      found = true;
      continue;
    }
    for (int n = extended ? 2 : 1; n > 0; --n, ++i) {
      g_queue[kept] = g_queue[i];
      g_queue_mods[kept++] = g_queue_mods[i];
    }
    --i;
  }
  g_count = kept;
  return found;
}

void CopyToClipboard(const std::string& cp1252) {
  ConsoleOpen();
  g_backend->set_clipboard(cp1252);
}

void PasteFromClipboard(char* buffer, size_t size) {
  if (size == 0) return;
  ConsoleOpen();
  std::string text;
  if (!g_backend->get_clipboard(text)) {
    buffer[0] = 0;
    return;
  }
  const size_t n = std::min(text.size() + 1, size);
  std::memcpy(buffer, text.data(), n - 1);
  buffer[n - 1] = 0;
}

DateNow CurrentDate() {
  const platform::LocalTime t = platform::LocalTimeNow();
  return {t.year, t.month, t.day, t.weekday};
}

TimeNow CurrentTime() {
  const platform::LocalTime t = platform::LocalTimeNow();
  return {t.hour, t.minute, t.second, t.hundredths};
}
