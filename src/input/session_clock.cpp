/*
 * Measures session time from DOS clock readings, in whole minutes since the stored start.
 */
#include "input/session_clock.h"

#include "door/session.h"
#include "pc/machine.h"

int32_t SecondsOfDay() {
  uint16_t hour, minute, second, hundredths;
  pc::GetTime(hour, minute, second, hundredths);
  return hour * 3600 + minute * 60 + second;
}

int32_t SecondsSince(int32_t mark) {
  const int32_t now = SecondsOfDay();
  // A mark of 86390 and a now of 20 give 20 + 86400 - 86390 = 30.
  return now >= mark ? now - mark : now + kSecondsPerDay - mark;
}

int16_t MinutesUsed() {
  const int32_t start = session.startHour * 3600 + session.startMinute * 60 + session.startSecond;
  return static_cast<int16_t>(SecondsSince(start) / 60);
}

int16_t TimeLeft() {
  return static_cast<int16_t>(session.minutesLeft - MinutesUsed());
}
