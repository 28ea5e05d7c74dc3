// SPDX-License-Identifier: GPL-3.0-or-later
// A message box: in the window, a box over it that waits for its button;
// in the terminal, a line on the console that waits for a key. Either is
// also said through the console's notice handler first. With no display at
// all the line is written and nothing waits.
#pragma once

#include <string>

void ShowMessageBox(const std::string& cp1252);
