// The screen review mode: a modal key loop that reads the console screen
// aloud (screen, line, word, character, field), searches it, jumps in it and
// copies it; it returns at Escape with the cursor where it was.
#pragma once

void ScreenReview();
