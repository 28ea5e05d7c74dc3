// Looping tones and the system beep. They sound on an output of their own,
// so they never disturb the player's buffers or its device.
#pragma once

// One second of square wave at `frequency` hertz (1..65535), repeated until
// StopTone; a tone already sounding is stopped first.
void StartTone(int frequency);
void StopTone();
// The system's default beep: a short chime that returns at once.
void SystemBeep();
