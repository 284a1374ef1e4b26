#include "input/chat.h"

#include "door/session.h"
#include "input/ansi_detect.h"
#include "input/chat_line_mode.h"
#include "input/chat_split_screen.h"
#include "input/screen_copy.h"
#include "input/session_clock.h"
#include "terminal/output.h"

namespace {

// The split screen rests on positions and colours. A terminal that answered the position
// request takes them even when its caller chose no ANSI, and a local session shows them, so
// they are in force on both screens for the split screen; the repaint afterwards follows the
// caller's choice again, in the colour of before chat.
void RunSplitScreenWithAnsi(const ScreenPlace& entry) {
  if (session.ansiEnabled) {
    RunSplitScreen();
    return;
  }
  session.ansiEnabled = true;
  RunSplitScreen();
  DoorSetColor(entry.fore, entry.back);
  session.ansiEnabled = false;
}

}  // namespace

void ChatMode() {
  session.chatActive = true;
  const int32_t mark = SecondsOfDay();
  const ScreenPlace entry = NoteScreenPlace();
  SaveScreenRect(1, 1, 80, 25, session.chatScreen.data());
  if (session.ansiEnabled || DetectAnsi())
    RunSplitScreenWithAnsi(entry);
  else
    RunLineMode(mark);
  session.chatActive = false;
  ReplayScreenCopy(session.chatScreen, entry);
}
