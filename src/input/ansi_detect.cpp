#include "input/ansi_detect.h"

#include "door/session.h"
#include "input/control_keys.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "terminal/output.h"

namespace {

constexpr int kTicksPerSecond = 18;
constexpr int32_t kSlowRate = 2400;
// A position report is ESC [ row ; column R. A caller who keeps sending would otherwise hold the
// door here for as long as the bytes come; the rest arrives as chat text.
constexpr int kMaxReportBytes = 32;

void DiscardWaitingBytes() {
  while (ComCarrier() && ComCharReady())
    ComReadChar();
}

void DiscardRestOfReport() {
  for (int discarded = 0; discarded < kMaxReportBytes && ComCarrier(); ++discarded)
    if (WaitForByte(1) < 0) return;
}

}  // namespace

int16_t WaitForByte(int16_t seconds) {
  int budget = kTicksPerSecond * seconds;
  uint16_t lastTick = pc::BiosTickWord();
  for (;;) {
    if (!ComCarrier()) pc::Halt(0);  // the caller hung up: end without a word
    if (ComCharReady()) return ComReadChar();
    const uint16_t tick = pc::BiosTickWord();
    if (tick != lastTick) {
      lastTick = tick;
      if (--budget <= 0) return -1;
    }
  }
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
