// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of the suite's default printer: the destinations read out as a
// numbered list, the user's answer, the choice kept in AUDIRA.INI.
#pragma once

// False only when there is no printer to choose from; true when one was
// chosen or the current one was kept.
bool ChooseDefaultPrinter();
