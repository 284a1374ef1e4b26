/*
 * Polls the carrier, the receive ring and the BIOS tick in turn.
 */
#include "input/caller_wait.h"

#include "pc/machine.h"
#include "serial/com_port.h"

bool AwaitCallerByte(int budget, uint16_t& tick) {
  tick = pc::BiosTickWord();
  for (;;) {
    if (!ComCarrier()) return false;
    if (ComCharReady()) return true;
    const uint16_t now = pc::BiosTickWord();
    if (now != tick) {
      tick = now;
      // Counts tick changes, so the first, partial tick already uses one up.
      if (--budget <= 0) return false;
    }
  }
}
