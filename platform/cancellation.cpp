// SPDX-License-Identifier: GPL-3.0-or-later
// Holding off thread cancellation around callbacks.
#include "platform/cancellation.h"

#include <pthread.h>

namespace platform {

CancellationHeld::CancellationHeld() : old_state_(PTHREAD_CANCEL_ENABLE) {
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old_state_);
}

CancellationHeld::~CancellationHeld() {
  int ignored = 0;
  pthread_setcancelstate(old_state_, &ignored);
}

}  // namespace platform
