// SPDX-License-Identifier: GPL-3.0-or-later
// Socket state service for the engine adapters; stands on poll(2).
#include "platform/socket.h"

#include <poll.h>

namespace platform {

bool SocketHungUp(int fd) {
  // No events asked for: poll reports only hang-ups and errors, and reads
  // nothing, so the library's own reader is left undisturbed.
  pollfd entry = {fd, 0, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace platform
