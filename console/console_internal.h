// Shared between the screen model and the window side of the console.
#pragma once

#include "platform/console_backend.h"

// The backend chosen at the first ConsoleOpen; null before.
const platform::ConsoleBackend* ConsoleBackendInUse();
