// Stand-in for the SDL2 window backend until it lands: no window, so the
// console falls back to the terminal.
#include "platform/console_backend.h"

const platform::ConsoleBackend* platform::WindowBackend() { return nullptr; }
