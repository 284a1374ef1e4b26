/*
 * Writes straight to the local console and the sysop's line, then halts.
 */
#include "door/fatal.h"

#include "pc/machine.h"

void DoorFatal(const std::string& message) {
  pc::Console().Write("\a\a");
  pc::WriteSysopLine("\xFE " + message);
  pc::Halt(0);
}
