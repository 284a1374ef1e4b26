#pragma once
// The BIOS tick: the PC's timer runs at 1,193,180 Hz and the BIOS counts a tick every 65,536 of
// its counts, about 18.2 ticks a second. The serial driver counts a byte's send budget in these
// ticks; the host's line, which sees only the PC, gives up on a line that stays full as long.
#include <cstdint>

namespace pc {

inline constexpr int64_t kTimerHz = 1'193'180;
inline constexpr int64_t kTimerCountsPerTick = 65'536;

// How long a byte may wait to be sent: 2160 ticks, about two minutes.
inline constexpr int kSendBudgetTicks = 2160;

// The ticks that have passed after ms milliseconds.
constexpr int64_t TicksAfterMs(int64_t ms) {
  return ms * kTimerHz / (kTimerCountsPerTick * 1000);
}

// The whole milliseconds that ticks ticks last.
constexpr int64_t MsOfTicks(int64_t ticks) {
  return ticks * kTimerCountsPerTick * 1000 / kTimerHz;
}

}  // namespace pc
