// SPDX-License-Identifier: GPL-3.0-or-later
// The refreshable Braille display on Linux: a BrlAPI client (libbrlapi)
// run by a worker thread of its own, so that the UI thread never waits on
// the server.
//
// The UI thread only hands over what to show and takes keys, both under one
// lock; the worker alone calls libbrlapi. It connects when there is
// something to show and no connection (at most every kRetryMs), takes the
// display while the console has the focus, writes the text for BRLTTY to
// translate with the table it uses for the user's language, raises dots 7
// and 8 under the cursor itself (whatever cursor style the user chose in
// BRLTTY), and asks for the display's Braille keyboard as dots, so that the
// console can type them as its own Braille entry does.
#include "platform/braille_display.h"

#include <brlapi.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console_backend.h"
#include "platform/text.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A server that is not there is asked again no sooner than this.
constexpr int kRetryMs = 200;
// A remote server that does not answer a connection within this long is
// taken to be absent; a local socket answers at once or not at all.
constexpr int kConnectTimeoutMs = 500;
// How long the program's end waits for the worker to give the display back.
constexpr int kStopWaitMs = 500;
constexpr unsigned char kCursorDots = BRLAPI_DOT7 | BRLAPI_DOT8;

// Shared between the UI thread and the worker, under `lock`. Allocated once
// and never freed: a worker stuck in a connection to a silent server may
// outlive the program's end, and must still find it.
struct Shared {
  std::mutex lock;
  std::condition_variable finished_signal;
  bool finished = false;
  bool stop = false;
  std::string cells;  // CP1252, as the console gave it
  int cursor = -1;
  bool dirty = false;
  bool want_connect = false;
  bool focused = true;
  std::deque<BrailleDisplayKey> keys;
  int width = 0;
  void (*wake)() = nullptr;
  int event_fd = -1;
};
Shared* g_shared = nullptr;

void Signal(Shared& s) {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t r = write(s.event_fd, &one, sizeof one);
}

// True when the server named by BRLAPI_HOST answers a TCP connection in
// time, or when the server is a local socket (no host name), which libbrlapi
// reaches at once or not at all.
bool ServerAnswers() {
  const char* env = std::getenv("BRLAPI_HOST");
  std::string host = env ? env : "";
  const size_t colon = host.rfind(':');
  std::string name = host.substr(0, colon);
  if (name.empty() || name[0] == '/') return true;
  int number = 0;
  if (colon != std::string::npos) number = std::atoi(host.c_str() + colon + 1);
  const std::string port = std::to_string(BRLAPI_SOCKETPORTNUM + number);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool answered = false;
  for (addrinfo* a = found; a && !answered; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      answered = true;
    } else if (errno == EINPROGRESS) {
      pollfd p = {fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      answered = poll(&p, 1, kConnectTimeoutMs) == 1 &&
                 getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return answered;
}

// libbrlapi reports a fault of the connection (a packet the server
// refused, a broken socket) here instead of ending the program.
bool g_broken = false;
void BRLAPI_STDCALL OnException(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {
  g_broken = true;
}

// The worker's own side: the connection and what it last did with it.
class Connection {
 public:
  Connection() : handle_(static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize()))) {}
  ~Connection() {
    Drop();
    std::free(handle_);
  }
  bool connected() const { return connected_; }
  int width() const { return width_; }
  int fd() const { return connected_ ? brlapi__getFileDescriptor(handle_) : -1; }

  bool Open() {
    if (!handle_ || !ServerAnswers()) return false;
    // BRLAPI_HOST and BRLAPI_AUTH, or the installation's own socket and key
    // file, as every BrlAPI client finds them.
    if (brlapi__openConnection(handle_, nullptr, nullptr) == BRLAPI_INVALID_FILE_DESCRIPTOR)
      return false;
    connected_ = true;
    g_broken = false;
    brlapi__setExceptionHandler(handle_, OnException);
    unsigned int x = 0, y = 0;
    if (brlapi__getDisplaySize(handle_, &x, &y) < 0 || x == 0) {
      Drop();
      return false;
    }
    width_ = static_cast<int>(x);
    // The cells of BRLTTY's table for U+0000..U+00FF, to read back the
    // dots of what its Braille keyboard typed; none when it will not say.
    cells_.fill(0);
    unsigned char row[512];
    const ssize_t n = brlapi__getParameter(handle_, BRLAPI_PARAM_COMPUTER_BRAILLE_ROW_CELLS, 0,
                                           BRLAPI_PARAMF_GLOBAL, row, sizeof row);
    if (n >= static_cast<ssize_t>(cells_.size())) std::memcpy(cells_.data(), row, cells_.size());
    return true;
  }

  // The display's keys come as commands; its Braille keyboard as dots.
  bool Take() {
    if (in_tty_) return true;
    // The terminal or window session the program runs in, as BrlAPI finds
    // it; where it finds none (a session BRLTTY does not watch), the
    // server's own focus.
    if (brlapi__enterTtyMode(handle_, BRLAPI_TTY_DEFAULT, nullptr) < 0 &&
        brlapi__enterTtyModeWithPath(handle_, nullptr, 0, nullptr) < 0)
      return false;
    in_tty_ = true;
    const brlapi_param_retainDots_t dots = 1;
    brlapi__setParameter(handle_, BRLAPI_PARAM_RETAIN_DOTS, 0, BRLAPI_PARAMF_LOCAL, &dots,
                         sizeof dots);
    return true;
  }
  void Give() {
    if (in_tty_) brlapi__leaveTtyMode(handle_);
    in_tty_ = false;
  }
  bool taken() const { return in_tty_; }

  bool Write(const std::string& cp1252, int cursor) {
    // One character a cell: control bytes would take no cell of their own.
    std::string cells = cp1252;
    cells.resize(static_cast<size_t>(width_), ' ');
    for (char& c : cells)
      if (static_cast<unsigned char>(c) < ' ') c = ' ';
    const std::string utf8 = Cp1252ToUtf8(cells);
    std::vector<unsigned char> mask(static_cast<size_t>(width_), 0);
    if (cursor >= 0 && cursor < width_) mask[static_cast<size_t>(cursor)] = kCursorDots;
    brlapi_writeArguments_t w = BRLAPI_WRITEARGUMENTS_INITIALIZER;
    w.regionBegin = 1;
    w.regionSize = width_;
    w.text = utf8.c_str();
    w.textSize = static_cast<int>(utf8.size());
    w.charset = const_cast<char*>("UTF-8");
    w.orMask = mask.data();
    w.cursor = BRLAPI_CURSOR_OFF;
    return brlapi__write(handle_, &w) >= 0 && !g_broken;
  }

  // Every key waiting; false when the connection has failed.
  bool ReadKeys(std::deque<BrailleDisplayKey>& out) {
    brlapi_keyCode_t code;
    int r;
    while ((r = brlapi__readKeyWithTimeout(handle_, 0, &code)) == 1) {
      BrailleDisplayKey key;
      if (Translate(code, key)) out.push_back(key);
    }
    return r == 0 && !g_broken;
  }

  void Drop() {
    if (!connected_) return;
    Give();
    brlapi__closeConnection(handle_);
    connected_ = false;
    width_ = 0;
  }

 private:
  // A character BRLTTY made of six dots typed on the display is given back
  // as those dots, for the console to read them with its own Braille entry
  // (capital and number signs included). Eight-dot cells and characters of
  // the display's other keys stay the characters BRLTTY made of them.
  BrailleDisplayKey Typed(char32_t cp) const {
    if (cp == U' ') return {BrailleDisplayKey::kDots, kBrailleChord};
    if (cp < cells_.size()) {
      const unsigned char dots = cells_[cp];
      if (dots != 0 && !(dots & kCursorDots)) return {BrailleDisplayKey::kDots, dots};
    }
    return {BrailleDisplayKey::kCharacter, CodePointToCp1252(cp)};
  }

  bool Translate(brlapi_keyCode_t code, BrailleDisplayKey& key) const {
    const brlapi_keyCode_t value = code & BRLAPI_KEY_CODE_MASK;
    if ((code & BRLAPI_KEY_TYPE_MASK) == BRLAPI_KEY_TYPE_CMD) {
      const brlapi_keyCode_t block = code & BRLAPI_KEY_CMD_BLK_MASK;
      const int argument = static_cast<int>(code & BRLAPI_KEY_CMD_ARG_MASK);
      if (block == BRLAPI_KEY_CMD_ROUTE) {
        key = {BrailleDisplayKey::kRoute, argument};
        return true;
      }
      if (block == BRLAPI_KEY_CMD_PASSDOTS) {
        key = {BrailleDisplayKey::kDots,
               (argument & 0xFF) | ((argument & BRLAPI_DOTC) ? kBrailleChord : 0)};
        return true;
      }
      switch (value) {
        case BRLAPI_KEY_CMD_FWINLT:
        case BRLAPI_KEY_CMD_FWINLTSKIP:
          key = {BrailleDisplayKey::kPanLeft, 0};
          return true;
        case BRLAPI_KEY_CMD_FWINRT:
        case BRLAPI_KEY_CMD_FWINRTSKIP:
          key = {BrailleDisplayKey::kPanRight, 0};
          return true;
        case BRLAPI_KEY_CMD_LNUP:
          key = {BrailleDisplayKey::kLineUp, 0};
          return true;
        case BRLAPI_KEY_CMD_LNDN:
          key = {BrailleDisplayKey::kLineDown, 0};
          return true;
        case BRLAPI_KEY_CMD_HOME:
        case BRLAPI_KEY_CMD_RETURN:
          key = {BrailleDisplayKey::kToCursor, 0};
          return true;
        default:
          return false;
      }
    }
    if (value & BRLAPI_KEY_SYM_UNICODE) {
      const auto cp = static_cast<char32_t>(value & (BRLAPI_KEY_SYM_UNICODE - 1));
      if (CodePointToCp1252(cp) == '?' && cp != U'?') return false;
      key = Typed(cp);
      return true;
    }
    if (value >= ' ' && value < 0x100) {
      key = Typed(static_cast<char32_t>(value));
      return true;
    }
    struct Named {
      brlapi_keyCode_t sym;
      BrailleDisplayKey key;
    };
    static constexpr Named kNamed[] = {
        {BRLAPI_KEY_SYM_BACKSPACE, {BrailleDisplayKey::kCharacter, 8}},
        {BRLAPI_KEY_SYM_TAB, {BrailleDisplayKey::kCharacter, 9}},
        {BRLAPI_KEY_SYM_LINEFEED, {BrailleDisplayKey::kCharacter, 13}},
        {BRLAPI_KEY_SYM_ESCAPE, {BrailleDisplayKey::kCharacter, 27}},
        {BRLAPI_KEY_SYM_HOME, {BrailleDisplayKey::kKey, kVkHome}},
        {BRLAPI_KEY_SYM_END, {BrailleDisplayKey::kKey, kVkEnd}},
        {BRLAPI_KEY_SYM_LEFT, {BrailleDisplayKey::kKey, kVkLeft}},
        {BRLAPI_KEY_SYM_RIGHT, {BrailleDisplayKey::kKey, kVkRight}},
        {BRLAPI_KEY_SYM_UP, {BrailleDisplayKey::kKey, kVkUp}},
        {BRLAPI_KEY_SYM_DOWN, {BrailleDisplayKey::kKey, kVkDown}},
        {BRLAPI_KEY_SYM_PAGE_UP, {BrailleDisplayKey::kKey, kVkPrior}},
        {BRLAPI_KEY_SYM_PAGE_DOWN, {BrailleDisplayKey::kKey, kVkNext}},
        {BRLAPI_KEY_SYM_INSERT, {BrailleDisplayKey::kKey, kVkInsert}},
        {BRLAPI_KEY_SYM_DELETE, {BrailleDisplayKey::kKey, kVkDelete}},
    };
    for (const Named& n : kNamed) {
      if (n.sym == value) {
        key = n.key;
        return true;
      }
    }
    if (value >= BRLAPI_KEY_SYM_FUNCTION && value < BRLAPI_KEY_SYM_FUNCTION + 12) {
      key = {BrailleDisplayKey::kKey, kVkF1 + static_cast<int>(value - BRLAPI_KEY_SYM_FUNCTION)};
      return true;
    }
    return false;
  }

  brlapi_handle_t* handle_;
  std::array<unsigned char, 256> cells_{};
  bool connected_ = false;
  bool in_tty_ = false;
  int width_ = 0;
};

// What the UI thread asks of the worker for one turn of its loop.
struct Orders {
  std::string cells;
  int cursor = -1;
  bool write = false;
  bool connect = false;
  bool focused = true;
};

// Takes the orders under the lock: a connection when one is wanted and the
// last try is long enough ago, the focus, and the cells when they changed
// and there is a display to write them to. False when the worker is to
// stop.
bool TakeOrders(Shared& s, const Connection& c, Clock::time_point next_try, Orders& o) {
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.stop) return false;
  o.connect = s.want_connect && !c.connected() && Clock::now() >= next_try;
  if (o.connect) s.want_connect = false;
  o.focused = s.focused;
  if (s.dirty && c.connected()) {
    o.cells = s.cells;
    o.cursor = s.cursor;
    o.write = true;
    s.dirty = false;
  }
  return true;
}

// Carries out the orders with the lock free: connects, takes or gives the
// display as the console's focus says, writes. True when the display came
// or went, so that its width is to be said anew.
bool CarryOut(Connection& c, const Orders& o, Clock::time_point& next_try) {
  bool changed = false;
  if (o.connect) {
    next_try = Clock::now() + std::chrono::milliseconds(kRetryMs);
    changed = c.Open();
  }
  if (c.connected() && o.focused != c.taken()) {
    if (!o.focused) {
      c.Give();
    } else if (!c.Take()) {
      c.Drop();
      changed = true;
    }
  }
  if (o.write && c.taken() && !c.Write(o.cells, o.cursor)) {
    c.Drop();
    changed = true;
  }
  return changed;
}

// Hands the display's waiting keys to the UI thread; a connection that
// failed meanwhile is dropped and the display said to be gone.
void PassOnKeys(Shared& s, Connection& c) {
  std::deque<BrailleDisplayKey> keys;
  const bool fine = c.ReadKeys(keys);
  if (!fine) c.Drop();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    for (const BrailleDisplayKey& k : keys) s.keys.push_back(k);
    if (!fine) s.width = 0;
  }
  if ((!keys.empty() || !fine) && s.wake) s.wake();
}

void Work(Shared& s) {
  // Signals are the UI thread's. A server that has gone away turns the next
  // write into SIGPIPE, which must come back as a failed write here rather
  // than end the program.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  Connection c;
  Clock::time_point next_try = Clock::now();
  for (;;) {
    Orders o;
    if (!TakeOrders(s, c, next_try, o)) break;
    const bool changed = CarryOut(c, o, next_try);

    pollfd fds[2] = {{s.event_fd, POLLIN, 0}, {c.fd(), POLLIN, 0}};
    int timeout = -1;
    {
      std::lock_guard<std::mutex> hold(s.lock);
      if (changed) s.width = c.width();
      // A connection still wanted is tried again when its time comes; a
      // write still to be done is done at once.
      if (s.want_connect && !c.connected()) {
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next_try - Clock::now());
        timeout = static_cast<int>(std::max<int64_t>(0, wait.count()));
      }
      if (s.dirty && c.taken()) timeout = 0;
    }
    if (changed && s.wake) s.wake();
    if (poll(fds, 2, timeout) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      uint64_t n;
      [[maybe_unused]] ssize_t r = read(s.event_fd, &n, sizeof n);
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) PassOnKeys(s, c);
  }
  c.Drop();
  std::lock_guard<std::mutex> hold(s.lock);
  s.finished = true;
  s.finished_signal.notify_all();
}

}  // namespace

void BrailleDisplayStart(void (*wake)()) {
  if (g_shared) return;
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return;
  g_shared = new Shared;
  g_shared->event_fd = fd;
  g_shared->wake = wake;
  // Detached: the program's end may come through any way out, with or
  // without BrailleDisplayStop, and must never wait on the worker.
  std::thread(Work, std::ref(*g_shared)).detach();
}

void BrailleDisplayStop() {
  if (!g_shared) return;
  Shared& s = *g_shared;
  std::unique_lock<std::mutex> hold(s.lock);
  s.stop = true;
  Signal(s);
  s.finished_signal.wait_for(hold, std::chrono::milliseconds(kStopWaitMs),
                             [&] { return s.finished; });
}

int BrailleDisplayWidth() {
  if (!g_shared) return 0;
  std::lock_guard<std::mutex> hold(g_shared->lock);
  return g_shared->width;
}

void BrailleDisplayShow(std::string_view cp1252, int cursor) {
  if (!g_shared) return;
  Shared& s = *g_shared;
  std::lock_guard<std::mutex> hold(s.lock);
  s.cells.assign(cp1252);
  s.cursor = cursor;
  s.dirty = true;
  if (s.width == 0) s.want_connect = true;
  Signal(s);
}

void BrailleDisplayFocus(bool focused) {
  if (!g_shared) return;
  std::lock_guard<std::mutex> hold(g_shared->lock);
  g_shared->focused = focused;
  // Taken again, the display shows the console anew.
  if (focused) g_shared->dirty = true;
  Signal(*g_shared);
}

bool BrailleDisplayNextKey(BrailleDisplayKey& key) {
  if (!g_shared) return false;
  std::lock_guard<std::mutex> hold(g_shared->lock);
  if (g_shared->keys.empty()) return false;
  key = g_shared->keys.front();
  g_shared->keys.pop_front();
  return true;
}

}  // namespace platform
