// SPDX-License-Identifier: GPL-3.0-or-later
// The wall clock in the user's time zone, and sleeping.
#pragma once

namespace platform {

struct LocalTime {
  int year, month, day, weekday;  // month 1..12, weekday 0 = Sunday
  int hour, minute, second, hundredths;
};
LocalTime LocalTimeNow();

// Sleeps the whole time, whatever signals arrive meanwhile.
void SleepMs(int milliseconds);

}  // namespace platform
