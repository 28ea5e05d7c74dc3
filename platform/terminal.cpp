// SPDX-License-Identifier: GPL-3.0-or-later
// The console in a terminal: the 80 x 25 screen drawn with terminfo's
// strings (ncurses' terminfo layer, no curses screen, so there is no
// alternate screen and the last screen stays readable after the program),
// keys read raw from the tty and decoded into key events.
//
// Drawing goes into a wanted-screen buffer; Present sends only the cells
// that differ from what the terminal shows. Waiting is poll() on the tty,
// an eventfd for wake-ups from other threads and a pipe for signals.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console_backend.h"
#include "platform/terminal_keys.h"
#include "platform/text.h"

#undef lines
#undef columns

namespace platform {
namespace {

constexpr int kCols = 80, kRows = 25;
// A terminal one row short of the screen (80 x 24, the commonest size)
// shows the 24 rows around the cursor.
constexpr int kFewestRows = kRows - 1;
// Esc alone must answer at once; a sequence's bytes arrive together.
constexpr int kEscDelayMs = 25;

struct Cell {
  unsigned char ch = ' ';
  unsigned char fg = 7, bg = 0;  // palette entries 0..15
  bool operator!=(const Cell& o) const { return ch != o.ch || fg != o.fg || bg != o.bg; }
};

ConsoleEvents g_events;
int g_in = -1, g_out = -1;
bool g_own_tty = false;
termios g_saved;
bool g_raw = false;
// The terminal has gone away (hang-up, closed pty): it is neither read nor
// polled again, and its loss is reported once.
bool g_gone = false;
int g_wake_fd = -1;
int g_signal_pipe[2] = {-1, -1};
std::array<Cell, kCols * kRows> g_want, g_shown;
bool g_shown_valid = false;
bool g_too_small = false;
int g_term_cols = 80, g_term_rows = 25;
int g_colours = 8;
int g_cur_x = 0, g_cur_y = 0;
int g_view_top = 0;  // the screen row shown on the terminal's first row
std::vector<TerminalKeyString> g_key_strings;
std::vector<unsigned char> g_pending;
std::string g_buf;
// Whether the terminal reports key releases: -1 not asked yet, then 0 or 1.
int g_key_reports = -1;
bool g_key_reports_on = false;
// How long the terminal has to answer whether it reports key releases.
constexpr int kQueryTimeoutMs = 300;

void Flush() {
  size_t done = 0;
  while (done < g_buf.size() && !g_gone) {
    const ssize_t n = write(g_out, g_buf.data() + done, g_buf.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  g_buf.clear();
}

// tigetstr's answer for a name that is not a string capability is the
// pointer (char*)-1; it is compared against, never followed.
void Put(const char* cap) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo's (char*)-1, see above
  if (cap && cap != reinterpret_cast<char*>(-1)) g_buf += cap;
}

const char* Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo's (char*)-1, see Put
  return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

void MoveTo(int x, int y) {
  if (const char* cup = Cap("cup")) Put(tparm(const_cast<char*>(cup), y, x, 0, 0, 0, 0, 0, 0, 0));
}

// The palette is in the Windows order (bit 0 blue, bit 2 red); terminals
// count the other way round.
int AnsiColour(int entry) {
  return (entry & 8) | ((entry & 1) << 2) | (entry & 2) | ((entry & 4) >> 2);
}

void SetColours(int fg, int bg) {
  const char* setaf = Cap("setaf");
  const char* setab = Cap("setab");
  Put(Cap("sgr0"));
  if (!setaf || !setab) return;
  int f = AnsiColour(fg), b = AnsiColour(bg);
  if (g_colours < 16) {
    if (f & 8) Put(Cap("bold"));
    f &= 7, b &= 7;
  }
  Put(tparm(const_cast<char*>(setaf), f, 0, 0, 0, 0, 0, 0, 0, 0));
  Put(tparm(const_cast<char*>(setab), b, 0, 0, 0, 0, 0, 0, 0, 0));
}

void AppendCellChar(unsigned char ch) {
  // Bytes that draw nothing in CP1252 show as blanks rather than garbage.
  const char32_t cp = Cp1252ToCodePoint(ch);
  if (ch < 32 || ch == 127 || (cp >= 0x80 && cp < 0xA0))
    g_buf += ' ';
  else
    g_buf += Cp1252ToUtf8(std::string(1, static_cast<char>(ch)));
}

void ReadSize() {
  winsize ws{};
  if (ioctl(g_out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    g_term_cols = ws.ws_col;
    g_term_rows = ws.ws_row;
  }
  const bool was_small = g_too_small;
  g_too_small = g_term_cols < kCols || g_term_rows < kFewestRows;
  // Said as well as shown, once each time the terminal becomes too small.
  if (g_too_small && !was_small && g_events.notice) {
    g_events.notice("O FOLIANTE precisa de um terminal de 80 colunas por 24 linhas. Este tem " +
                    std::to_string(g_term_cols) + " colunas e " + std::to_string(g_term_rows) +
                    " linhas. Aumente a janela.");
  }
}

int VisibleRows() {
  return std::min(g_term_rows, kRows);
}

// The view follows the cursor and moves only when the cursor leaves it.
void FollowCursor() {
  const int top = std::clamp(g_view_top, g_cur_y - VisibleRows() + 1, g_cur_y);
  const int view_top = std::clamp(top, 0, kRows - VisibleRows());
  if (view_top != g_view_top) g_shown_valid = false;
  g_view_top = view_top;
}

void ShowTooSmall() {
  Put(Cap("sgr0"));
  Put(Cap("clear"));
  // Short lines, so that even a narrow terminal shows them whole.
  g_buf += Cp1252ToUtf8("O FOLIANTE precisa de um terminal\r\nde 80 colunas por 24 linhas.\r\n");
  g_buf += Cp1252ToUtf8("Este tem " + std::to_string(g_term_cols) + " colunas e\r\n" +
                        std::to_string(g_term_rows) + " linhas. Aumente a janela.");
  Flush();
  g_shown_valid = false;
}

void PresentScreen() {
  if (g_too_small) {
    ShowTooSmall();
    return;
  }
  FollowCursor();
  if (!g_shown_valid) {
    Put(Cap("sgr0"));
    Put(Cap("clear"));
  }
  int last_fg = -1, last_bg = -1;
  for (int y = g_view_top; y < g_view_top + VisibleRows(); ++y) {
    int next_x = -1;
    for (int x = 0; x < kCols; ++x) {
      const Cell& c = g_want[y * kCols + x];
      if (g_shown_valid && !(c != g_shown[y * kCols + x])) continue;
      if (next_x != x) MoveTo(x, y - g_view_top);
      if (c.fg != last_fg || c.bg != last_bg) {
        SetColours(c.fg, c.bg);
        last_fg = c.fg, last_bg = c.bg;
      }
      AppendCellChar(c.ch);
      g_shown[y * kCols + x] = c;
      next_x = x + 1;
    }
  }
  g_shown_valid = true;
  MoveTo(g_cur_x, g_cur_y - g_view_top);
  Flush();
}

void OnSignal(int sig) {
  const unsigned char b = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t r = write(g_signal_pipe[1], &b, 1);
}

void AddKey(const char* cap, int vk, unsigned mods = 0) {
  if (const char* s = Cap(cap)) g_key_strings.push_back({s, vk, mods});
}

void LoadKeyStrings() {
  static const char* kF[] = {"kf1", "kf2", "kf3", "kf4",  "kf5",  "kf6",
                             "kf7", "kf8", "kf9", "kf10", "kf11", "kf12"};
  for (int i = 0; i < 12; ++i) AddKey(kF[i], kVkF1 + i);
  // Many terminfo entries give Ctrl+F1.. as kf25..kf36 and Shift as kf13..
  for (int i = 0; i < 12; ++i) {
    AddKey(("kf" + std::to_string(13 + i)).c_str(), kVkF1 + i, kModShift);
    AddKey(("kf" + std::to_string(25 + i)).c_str(), kVkF1 + i, kModCtrl);
  }
  AddKey("kcuu1", kVkUp);
  AddKey("kcud1", kVkDown);
  AddKey("kcub1", kVkLeft);
  AddKey("kcuf1", kVkRight);
  AddKey("khome", kVkHome);
  AddKey("kend", kVkEnd);
  AddKey("kpp", kVkPrior);
  AddKey("knp", kVkNext);
  AddKey("kich1", kVkInsert);
  AddKey("kdch1", kVkDelete);
}

void Deliver(const TerminalKeyEvent& e) {
  if (e.kind == TerminalKeyEvent::kKeyDown) {
    if (e.vk != 0) g_events.pressed(e.vk, e.mods);
    if (e.ch != 0) g_events.character(e.ch, e.mods);
  } else if (e.kind == TerminalKeyEvent::kKeyUp) {
    if (g_events.released) g_events.released(e.vk, e.mods);
  } else if (e.kind == TerminalKeyEvent::kCharacter) {
    g_events.character(e.ch, e.mods);
  }
}

// Decodes what has been read; with `final`, an unfinished Esc stands alone.
bool DecodePending(bool final) {
  bool any = false;
  while (!g_pending.empty()) {
    TerminalKeyEvent e;
    const size_t used = DecodeTerminalKey(g_pending.data(), g_pending.size(), final, g_key_strings,
                                          e, g_key_reports_on);
    if (used == 0) break;
    g_pending.erase(g_pending.begin(), g_pending.begin() + static_cast<long>(used));
    Deliver(e);
    any = true;
  }
  return any;
}

bool ReadTty() {
  unsigned char chunk[256];
  const ssize_t n = read(g_in, chunk, sizeof chunk);
  if (n > 0) {
    g_pending.insert(g_pending.end(), chunk, chunk + n);
    return true;
  }
  if ((n == 0 || (errno != EAGAIN && errno != EINTR)) && !g_gone) {
    // The terminal went away: like the close box.
    g_gone = true;
    g_events.close();
  }
  return false;
}

bool HandleSignals() {
  unsigned char sig;
  bool any = false;
  while (read(g_signal_pipe[0], &sig, 1) == 1) {
    any = true;
    if (sig == SIGWINCH) {
      const bool was_small = g_too_small;
      ReadSize();
      if (was_small || g_too_small) g_shown_valid = false;
      PresentScreen();
    } else if (sig == SIGHUP) {
      g_events.close();
    } else {
      g_events.cancel();
    }
  }
  return any;
}

bool Open(const ConsoleEvents& events, const std::string& title) {
  g_events = events;
  g_gone = false;
  g_in = STDIN_FILENO;
  g_out = STDOUT_FILENO;
  if (!isatty(g_in) || !isatty(g_out)) {
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    g_in = g_out = fd;
    g_own_tty = true;
  }
  int err = 0;
  if (setupterm(nullptr, g_out, &err) != OK) return false;
  g_colours = tigetnum(const_cast<char*>("colors"));
  if (g_colours < 8) g_colours = 8;
  if (tcgetattr(g_in, &g_saved) != 0) return false;
  termios raw = g_saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(g_in, TCSAFLUSH, &raw);
  g_raw = true;
  fcntl(g_in, F_SETFL, fcntl(g_in, F_GETFL) | O_NONBLOCK);

  if (g_wake_fd < 0) g_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (g_signal_pipe[0] < 0 && pipe2(g_signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGWINCH, SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);

  LoadKeyStrings();
  Put(Cap("smkx"));
  ReadSize();
  g_shown_valid = false;
  return true;
}

void SetTitle(const std::string& cp1252) {
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  const char* tsl = Cap("tsl");
  const char* fsl = Cap("fsl");
  const char* term = std::getenv("TERM");
  if (tsl && fsl && tigetflag(const_cast<char*>("hs")) > 0) {
    Put(tparm(const_cast<char*>(tsl), 0, 0, 0, 0, 0, 0, 0, 0, 0));
    g_buf += utf8;
    Put(fsl);
  } else if (term && std::strcmp(term, "linux") != 0 && std::strcmp(term, "dumb") != 0) {
    g_buf += "\033]2;" + utf8 + "\007";
  }
  Flush();
}

void Close() {
  if (g_out < 0) return;
  // Leave the final screen in place, and the shell's prompt on the line
  // after the last text rather than at the bottom or over the text.
  Put(Cap("sgr0"));
  if (g_too_small) {
    g_buf += "\r\n";
  } else {
    MoveTo(0, g_cur_y - g_view_top);
    if (g_cur_x > 0) g_buf += "\r\n";
  }
  if (g_key_reports_on) g_buf += "\033[<u";
  g_key_reports_on = false;
  Put(Cap("cnorm"));
  Put(Cap("rmkx"));
  Flush();
  if (g_raw) {
    fcntl(g_in, F_SETFL, fcntl(g_in, F_GETFL) & ~O_NONBLOCK);
    tcsetattr(g_in, TCSAFLUSH, &g_saved);
    g_raw = false;
  }
  if (g_own_tty) close(g_in);
  g_in = g_out = -1;
}

void DrawRun(int column, int row, const unsigned char* chars, int count, int fg, int bg) {
  for (int i = 0; i < count && column + i < kCols; ++i) {
    g_want[row * kCols + column + i] = {chars[i], static_cast<unsigned char>(fg),
                                        static_cast<unsigned char>(bg)};
  }
}

bool ScrollUp(int, int, int) {
  return false;
}

void Present(int column, int row) {
  g_cur_x = column;
  g_cur_y = row;
  PresentScreen();
}

void SetCaret(bool) {}

void Pump(bool block) {
  for (;;) {
    pollfd fds[3] = {
        {g_gone ? -1 : g_in, POLLIN, 0}, {g_wake_fd, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
    // An unfinished escape sequence waits a moment for the rest of it.
    const int timeout = !g_pending.empty() ? kEscDelayMs : (block ? -1 : 0);
    const int r = poll(fds, 3, timeout);
    if (r < 0 && errno == EINTR) continue;
    bool any = false;
    if (r == 0 && !g_pending.empty()) any = DecodePending(true);
    if (fds[2].revents & POLLIN) any = HandleSignals() || any;
    if (fds[1].revents & POLLIN) {
      uint64_t n;
      [[maybe_unused]] ssize_t rr = read(g_wake_fd, &n, sizeof n);
      any = true;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (ReadTty()) any = DecodePending(false) || any;
    }
    if (!block) return;
    if (any && g_pending.empty()) return;
  }
}

void Wake() {
  if (g_wake_fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t r = write(g_wake_fd, &one, sizeof one);
}

// The terminal's own clipboard can only be written (OSC 52, where the
// terminal allows it), never read back, so the program keeps its own copy
// for pasting.
void SetClipboard(const std::string& cp1252) {
  KeepClipboardText(cp1252);
  static constexpr char kBase64[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  std::string b64;
  for (size_t i = 0; i < utf8.size(); i += 3) {
    const size_t n = std::min<size_t>(3, utf8.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < n ? static_cast<unsigned char>(utf8[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) b64 += k <= n ? kBase64[(v >> (18 - 6 * k)) & 63] : '=';
  }
  g_buf += "\033]52;c;" + b64 + "\007";
  Flush();
}

// Asks for the keyboard flags and then the device attributes, which every
// terminal answers: a flags reply first means key releases can be reported.
// Keys typed while waiting are kept for decoding.
bool QueryKeyReports() {
  g_buf += "\033[?u\033[c";
  Flush();
  std::vector<unsigned char> read_bytes;
  KeyReportAnswer answer;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= kQueryTimeoutMs || g_gone) break;
    pollfd fd = {g_in, POLLIN, 0};
    const int r = poll(&fd, 1, static_cast<int>(kQueryTimeoutMs - waited));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    unsigned char chunk[256];
    const ssize_t n = read(g_in, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    read_bytes.insert(read_bytes.end(), chunk, chunk + n);
    answer = ReadKeyReportAnswer(read_bytes.data(), read_bytes.size());
    if (answer.state != KeyReportAnswer::kUndecided) break;
  }
  answer = ReadKeyReportAnswer(read_bytes.data(), read_bytes.size());
  g_pending.insert(g_pending.end(), answer.keys.begin(), answer.keys.end());
  return answer.state == KeyReportAnswer::kSupported;
}

bool ReportKeyReleases(bool on) {
  if (!on) {
    if (g_key_reports_on) {
      g_buf += "\033[<u";
      Flush();
    }
    g_key_reports_on = false;
    return true;
  }
  if (g_in < 0 || g_gone) return false;
  if (g_key_reports < 0) g_key_reports = QueryKeyReports() ? 1 : 0;
  if (g_key_reports == 0) return false;
  if (!g_key_reports_on) {
    // Disambiguate (1), event types (2), alternate keys (4), all keys as
    // codes (8).
    g_buf += "\033[>15u";
    Flush();
    g_key_reports_on = true;
  }
  return true;
}

const ConsoleBackend kTerminal = {
    "terminal", Open, Close, DrawRun,           ScrollUp,     Present,          SetCaret,
    SetTitle,   Pump, Wake,  ReportKeyReleases, SetClipboard, KeptClipboardText};

}  // namespace

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO);
}

const ConsoleBackend* TerminalBackend() {
  return &kTerminal;
}

}  // namespace platform
