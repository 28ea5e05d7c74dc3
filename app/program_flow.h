// SPDX-License-Identifier: GPL-3.0-or-later
// The program's flow: start-up, settling the file to print, the dialogue,
// the copies loop and the fixed shutdown order.
#pragma once

#include <string>

// Runs the whole program on the file named by `argument` (its bytes as the
// command line gave them; blank asks for a name); never returns.
[[noreturn]] void RunProgram(const std::string& argument);
// Ends the process with `exit_status`: 0 when the work was done, 1 when the
// program gave up.
[[noreturn]] void Shutdown(int exit_status);

// The program's version text and its file to print.
constexpr const char* kVersionText = "2.7";
const std::string& FileToPrint();
