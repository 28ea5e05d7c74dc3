// SPDX-License-Identifier: GPL-3.0-or-later
// Sockets that an outside library holds open for us: whether the far end
// has gone away, asked without reading from them.
#pragma once

namespace platform {

// True when the peer of the connected socket `fd` has hung up (or the
// descriptor is no longer valid); false while it is connected.
bool SocketHungUp(int fd);

}  // namespace platform
