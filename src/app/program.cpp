/*
 * Starts the door, runs the board and halts with exit code 0.
 */
#include "app/program.h"

#include "app/post_board.h"
#include "pc/machine.h"
#include "start/startup.h"

void ScrivletMain() {
  DoorInit();
  RunPostBoard();
  pc::Halt(0);
}
