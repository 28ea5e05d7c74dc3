// SPDX-License-Identifier: GPL-3.0-or-later
// Shared between the screen model and the window side of the console.
#pragma once

#include "platform/console_backend.h"

// The backend chosen at the first ConsoleOpen; null before.
const platform::ConsoleBackend* ConsoleBackendInUse();

// What AUDIRA_CONSOLE asks for: "janela" the window, "nenhum" no display at
// all, "terminal" (or any other value) the terminal; unset or empty, the
// window when a display is named, else the terminal. The one place the
// variable is read.
enum class ConsoleRequest { kWindow, kTerminal, kNone, kAny };
ConsoleRequest RequestedConsole();
// The first ConsoleOpen will try the window (it may still fall back).
bool ConsoleTriesWindow();

// Shows the screen with the cursor where it is now: MoveCursor alone draws
// nothing, so the caret and the terminal's cursor are put right before a wait.
void PresentCursor();

// Hands a text to the notice handler at once, when there is one: a message
// box is heard as well as shown.
void TellNotice(const std::string& cp1252);

// Asks the backend for key-up events while the Braille entry needs them;
// false when it cannot give them.
bool ConsoleSetKeyReleases(bool on);
