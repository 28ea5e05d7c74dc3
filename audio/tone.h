// Looping tones. They sound on an output of their own (the one the system
// beep uses), so they never disturb the player's buffers or its device.
#pragma once

// One second of square wave at `frequency` hertz (1..65535), repeated until
// StopTone; a tone already sounding is stopped first.
void StartTone(int frequency);
void StopTone();
