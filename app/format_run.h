// SPDX-License-Identifier: GPL-3.0-or-later
// One formatting run: the whole text printed once, as one copy.
#pragma once

#include <string_view>

#include "app/run_context.h"

// False when the user stopped the run with Esc. The run has a context of
// its own over the job's settings (PrintSettings) and the page device's
// geometry (PageMetrics).
bool FormatRun();
// The same over a context the caller holds, which the run resets at its
// start and leaves as the text left it (for tests that look at it).
bool FormatRun(RunContext& ctx);
// One format command carried out as the run does it: its effect on the
// context and what it asks of the line filling, the pages and the page
// device.
void RunCommand(RunContext& ctx, std::string_view token);
