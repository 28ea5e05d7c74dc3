// The screen review mode: a modal key loop that reads the screen aloud
// (screen, line, word, character, field) and returns at Escape.
#pragma once

void ScreenReview();
