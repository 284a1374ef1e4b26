#include "app/program_state.h"

#include "door/session.h"
#include "serial/com_port.h"
#include "terminal/ansi_emulator.h"

void ResetProgramState() {
  session = {};
  com = {};
  ansi = {};
}
