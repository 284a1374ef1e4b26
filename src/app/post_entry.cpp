/*
 * Reads two lines into the shared postTable.newPost and asks whether to save; AppendPost then adds
 * the caller's name and rewrites the file.
 */
#include "app/post_entry.h"

#include <string>

#include "app/post_file.h"
#include "app/prompts.h"
#include "door/session_end.h"
#include "input/key_input.h"
#include "terminal/output.h"

namespace {

constexpr int16_t kPostLineLength = 79;

void AskToSave() {
  DoorSetColor(13, 0);
  DoorWrite(" Do you wish to save this Scrivlet? (");
  DoorSetColor(12, 0);
  DoorWrite("Y");
  DoorSetColor(13, 0);
  DoorWrite("/N) ");
}

}  // namespace

void EnterPost() {
  DoorWriteLn("");
  DoorSetColor(12, 0);
  DoorWriteLn(" Begin your 2 line Scrivlet, press return after each line.");
  DoorSetColor(9, 0);
  DoorWriteLn(std::string(78, '\xCD'));
  DoorSetColor(11, 0);
  DoorReadLine(postTable.newPost.firstLine, kPostLineLength);
  DoorReadLine(postTable.newPost.secondLine, kPostLineLength);
  DoorSetColor(9, 0);
  DoorWriteLn(std::string(80, '\xCD'));
  AskToSave();
  // On N the typed lines stay in postTable, but the file is left alone.
  if (ReadAnswerKey() == 'N') return;
  AppendPost();
  // Set after AppendPost returns, so the flag does not run ahead of the file.
  sessionEnd.postSaved = true;
}
