// SPDX-License-Identifier: GPL-3.0-or-later
// Threads that outside libraries start and end with pthread_cancel (the
// speech daemon's client library does so at close) may run our callbacks.
// A cancellation inside one would unwind our frames mid-way; while a
// CancellationHeld lives, the calling thread cannot be cancelled there, and
// a cancellation asked for meanwhile waits for the library's own next
// cancellation point.
#pragma once

namespace platform {

class CancellationHeld {
 public:
  CancellationHeld();
  ~CancellationHeld();
  CancellationHeld(const CancellationHeld&) = delete;
  CancellationHeld& operator=(const CancellationHeld&) = delete;

 private:
  int old_state_;
};

}  // namespace platform
