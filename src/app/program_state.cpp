/*
 * Assigns a fresh object to each of eight global records, which brings back their member
 * initialisers. A global record without a line here would carry its old values into the next
 * instance.
 */
#include "app/program_state.h"

#include "app/post_file.h"
#include "app/settings.h"
#include "door/session.h"
#include "door/session_end.h"
#include "door/text_file.h"
#include "serial/com_port.h"
#include "start/config.h"
#include "terminal/ansi_emulator.h"

void ResetProgramState() {
  session = {};
  boardTypeChosen = {};
  sessionEnd = {};
  com = {};
  ansi = {};
  heldIoError = {};
  settings = {};
  postTable = {};
}
