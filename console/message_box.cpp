// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes on the console's backend. Every box is also in the trace.
#include "console/message_box.h"

#include "console/console_internal.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/trace.h"
#include "platform/window.h"

void ShowMessageBox(const std::string& cp1252) {
  platform::Trace("message-box", cp1252);
  // Writing opens the console when nothing has yet.
  StdOutWrite(cp1252);
  StdOutLineEnd();
  const platform::ConsoleBackend* backend = ConsoleBackendInUse();
  if (!backend || backend == platform::NullBackend()) return;
  // The user may not see the box at all.
  TellNotice(cp1252);
  if (backend == platform::WindowBackend() && platform::ShowWindowMessageBox(cp1252)) return;
  // The key that closes the box is taken whole: a two-byte key left half
  // in the queue would reach the dialogue as a character.
  if (WaitKey() == 0) WaitKey();
}
