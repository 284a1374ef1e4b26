#pragma once
// A door that has started: the text window on rows 1-23, a caller on the status line, and the
// session clock started at the scripted time of day; a caller on COM1 when a test connects one.
#include <functional>
#include <string>

#include "door/session.h"
#include "serial/com_port.h"
#include "support/door_test.h"

class InputTest : public DoorTest {
 protected:
  InputTest() {
    machine.screen.Window(1, 1, 80, 23);
    session.userName = "Jo Caller";
    session.startHour = 12;
  }

  void ConnectCaller(int32_t rate, bool ansiEnabled) {
    session.baudRate = rate;
    session.ansiEnabled = ansiEnabled;
    session.comPort = 1;
    ComOpen(1);
  }

  // The screen as it is at a moment, and what the caller got until then.
  struct Look {
    pc::TextScreen screen;
    std::string callerBytes;
    bool chatActive = false;
  };

  // At ms after now: notes the screens, then the sysop presses ESC.
  void LookThenEscape(int64_t ms, Look& look) {
    host.After(ms, [this, &look] {
      look = {machine.screen, peer().TakeReceived(), session.chatActive};
      machine.keyboard.Press(27);
    });
  }
  void SysopTypesAt(int64_t ms, const std::string& keys) {
    host.After(ms, [this, keys] { PressKeys(keys); });
  }
  void CallerSendsAt(int64_t ms, const std::string& bytes) {
    host.After(ms, [this, bytes] { peer().Send(bytes); });
  }
};
