#include "app/board_hooks.h"

namespace {

BoardChangedHook boardChangedHook = nullptr;

}  // namespace

void SetBoardChangedHook(BoardChangedHook hook) {
  boardChangedHook = hook;
}

void BoardChanged() {
  if (boardChangedHook) boardChangedHook();
}
