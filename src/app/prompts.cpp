#include "app/prompts.h"

#include <string>

#include "app/post_file.h"
#include "app/settings.h"
#include "input/control_keys.h"
#include "input/key_input.h"
#include "terminal/output.h"

void PressAnyKey() {
  DoorSetColor(13, 0);
  DoorWriteLn(std::string(29, ' ') + "- Press any Key -");
  postTable.postsSincePause = 0;
  DoorReadKey();
}

uint8_t ReadAnswerKey() {
  uint8_t key = DoorReadKey();
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  DoorSetColor(9, 0);
  // A control key echoed would clear, move or beep on the screens, or show on one only.
  DoorWriteLn(IsDroppedControl(key) ? "" : std::string(1, static_cast<char>(key)));
  return key;
}

void AskToPost() {
  if (settings.mayNotPost) return;
  DoorSetColor(13, 0);
  DoorWriteLn("");
  DoorWrite(" Enter a Scrivlet? (Y/");
  DoorSetColor(12, 0);
  DoorWrite("N");
  DoorSetColor(13, 0);
  DoorWrite(") ");
  settings.wantsPost = ReadAnswerKey() == 'Y';
}
