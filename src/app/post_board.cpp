/*
 * Takes one caller through the board, from settings to post entry.
 */
#include "app/post_board.h"

#include "app/board_hooks.h"
#include "app/post_entry.h"
#include "app/post_file.h"
#include "app/prompts.h"
#include "app/settings.h"
#include "app/title.h"
#include "door/session.h"

void RunPostBoard() {
  session.programName = "Scrivlet 3.0";
  LoadSettings();
  ShowTitle();
  OpenBoard();
  // Sets postTable.newPostSlot, which decides how many posts a later save keeps.
  ShowBoard();
  if (settings.mayNotPost) PressAnyKey();  // the board stays on screen until a key
  AskToPost();
  if (settings.wantsPost) EnterPost();
}
