/*
 * Everything here is worked out from the time of day and the session's entry time; no running
 * count is kept, so a changed minutesLeft takes effect at the next call.
 */
#include "input/session_clock.h"

#include "door/session.h"
#include "pc/machine.h"

int32_t SecondsOfDay() {
  uint16_t hour, minute, second, hundredths;
  pc::GetTime(hour, minute, second, hundredths);
  return hour * 3600 + minute * 60 + second;
}

int32_t SecondsFrom(int32_t mark, int32_t now) {
  // From 86390 to 20 is 20 + 86400 - 86390 = 30 seconds.
  return now >= mark ? now - mark : now + kSecondsPerDay - mark;
}

namespace {

int32_t SecondsOfEntry() {
  return session.startHour * 3600 + session.startMinute * 60 + session.startSecond;
}

}  // namespace

int32_t SecondsSince(int32_t mark) {
  return SecondsFrom(mark, SecondsOfDay());
}

int16_t MinutesUsedAt(int32_t secondsOfDay) {
  return static_cast<int16_t>(SecondsFrom(SecondsOfEntry(), secondsOfDay) / 60);
}

int32_t SecondsToNextMinuteUsed(int32_t secondsOfDay) {
  // Ranges from 1 to 60, never 0: 125 seconds in gives 55, exactly 120 gives 60.
  return 60 - SecondsFrom(SecondsOfEntry(), secondsOfDay) % 60;
}

int16_t MinutesUsed() {
  return MinutesUsedAt(SecondsOfDay());
}

int16_t TimeLeft() {
  return static_cast<int16_t>(session.minutesLeft - MinutesUsed());
}
