/*
 * Holds back a 0 until its scan code arrives, then passes both or, for a refused Alt+D, neither.
 */
#include "host/sysop/sysop_key_gate.h"

#include "pc/keyboard.h"

namespace host {

void SysopKeyGate::Press(uint8_t code) {
  if (!extendedPending_) {
    if (code == 0)
      extendedPending_ = true;
    else
      press_(code);
    return;
  }
  extendedPending_ = false;
  if (code == pc::scan::kAltD && !shellAllowed_) {
    refused_();
    return;
  }
  press_(0);
  press_(code);
}

}  // namespace host
