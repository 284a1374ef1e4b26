#pragma once
// The session clock: the time of day in seconds, and minutes used and left since the time of
// entry, across one midnight.
#include <cstdint>

inline constexpr int32_t kSecondsPerDay = 86400;

int32_t SecondsOfDay();  // hour * 3600 + minute * 60 + second from the DOS clock
// Seconds from mark to now; a now before the mark means the clock has passed midnight.
int32_t SecondsSince(int32_t mark);
int32_t SecondsFrom(int32_t mark, int32_t now);  // the same from a time of day already read
int16_t MinutesUsed();
// The same at a time of day the caller has read: for the host, which must not make the DOS
// call (a call the PC counts toward its idle wait) from inside its own wait.
int16_t MinutesUsedAt(int32_t secondsOfDay);
int16_t TimeLeft();
// Seconds from a time of day until the session clock's next minute begins.
int32_t SecondsToNextMinuteUsed(int32_t secondsOfDay);
