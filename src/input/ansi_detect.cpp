#include "input/ansi_detect.h"

#include <algorithm>

#include "door/session.h"
#include "input/caller_wait.h"
#include "input/control_keys.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "terminal/output.h"

namespace {

constexpr int kTicksPerSecond = 18;
constexpr int32_t kSlowRate = 2400;
// The report is thrown away until a second passes without a byte. A caller who keeps sending
// would hold the door for as long as the bytes come: after three seconds the rest is chat text.
constexpr int kDiscardTicks = 3 * kTicksPerSecond;

void DiscardWaitingBytes() {
  while (ComCarrier() && ComCharReady())
    ComReadChar();
}

// The next byte from the caller, or -1 when none came within budget ticks; tick is the BIOS
// tick count as last read.
int16_t WaitForByteTicks(int budget, uint16_t& tick) {
  if (AwaitCallerByte(budget, tick)) return ComReadChar();
  if (!ComCarrier()) pc::Halt(0);  // the caller hung up: end without a word
  return -1;
}

void DiscardRestOfReport() {
  uint16_t tick = pc::BiosTickWord();
  const uint16_t start = tick;
  for (;;) {
    const int left = kDiscardTicks - static_cast<uint16_t>(tick - start);
    if (left <= 0 || !ComCarrier() || WaitForByteTicks(std::min(left, kTicksPerSecond), tick) < 0)
      return;
  }
}

}  // namespace

int16_t WaitForByte(int16_t seconds) {
  uint16_t tick;
  return WaitForByteTicks(kTicksPerSecond * seconds, tick);
}

bool DetectAnsi() {
  if (session.baudRate == 0) return true;
  DiscardWaitingBytes();
  DoorWrite("\x1B[6n\b \b\b \b\b \b\b \b");
  const int16_t first = WaitForByte(session.baudRate < kSlowRate ? 6 : 3);
  if (first != kEscape) return false;
  DiscardRestOfReport();
  return true;
}
