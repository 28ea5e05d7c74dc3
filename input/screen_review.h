// SPDX-License-Identifier: GPL-3.0-or-later
// The screen review mode: a modal key loop that reads the console screen
// aloud (screen, line, word, character, field), searches it, jumps in it and
// copies it; it returns at Escape with the cursor where it was.
#pragma once

#include <cstdint>

void ScreenReview();

// The review is entered from every question with Ctrl+R, which every window
// and terminal passes on, and with Ctrl+Alt+F9 where that reaches the
// program (a desktop keeps Ctrl+Alt with a function key for itself). `key`
// is the byte read; for a two-byte key (0), `code` is its second byte.
constexpr uint8_t kKeyReview = 'R' & 0x1F;  // Ctrl+R
bool IsReviewKey(uint8_t key, uint8_t code);
