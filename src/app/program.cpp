#include "app/program.h"

#include "app/post_board.h"
#include "start/startup.h"
#include "pc/machine.h"

void ScrivletMain() {
  DoorInit();
  RunPostBoard();
  pc::Halt(0);
}
