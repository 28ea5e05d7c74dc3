// The program's flow: start-up, settling the file to print, the dialogue,
// the copies loop and the fixed shutdown order.
#pragma once

#include <string>

// Runs the whole program; never returns.
[[noreturn]] void RunProgram(int argc, char** argv);
[[noreturn]] void Shutdown();

// The program's version text and its file to print.
constexpr const char* kVersionText = "2.7";
const std::string& FileToPrint();
