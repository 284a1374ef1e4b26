#include "input/key_input.h"

#include <algorithm>
#include <optional>

#include "door/multitasker.h"
#include "door/session.h"
#include "door/session_end.h"
#include "input/caller_key.h"
#include "input/chat.h"
#include "input/control_keys.h"
#include "input/session_clock.h"
#include "input/shell.h"
#include "input/status_line.h"
#include "pc/line_services.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "terminal/output.h"

namespace {

constexpr int kIdleMinutesAllowed = 3;

// The three ends of a session that the door decides while it waits.
[[noreturn]] void EndSession(const char* reason, const std::string& message, bool pause) {
  sessionEnd.reason = reason;
  DoorGotoXY(1, 23);
  DoorSetColor(14, 0);
  DoorWriteLn("");
  DoorWriteLn(message);
  if (pause) pc::Delay(1000);
  pc::Halt(0);
}

// One wait's inactivity mark and the idle minutes counted since the wait began.
struct Wait {
  int32_t mark = SecondsOfDay();
  int16_t idleMinutes = 0;
};

void MinuteCheck(Wait& wait) {
  if (SecondsSince(wait.mark) <= 60) return;
  StatusLine(false);
  wait.mark = SecondsOfDay();
  if (++wait.idleMinutes >= kIdleMinutesAllowed)
    EndSession("inactivity", "Keyboard input time has expired!", true);
}

void TimeLimitCheck() {
  if (TimeLeft() < 1) EndSession("time limit", "Sorry, your time has expired!", true);
}

// Seconds until either check can find anything: the next minute check, and the turn of the
// session clock's minute when that may take the time left below a minute.
int32_t SecondsUntilACheckIsDue(const Wait& wait) {
  const int32_t now = SecondsOfDay();
  const int32_t untilMinuteCheck = 61 - SecondsFrom(wait.mark, now);
  if (session.minutesLeft - MinutesUsedAt(now) > 1) return untilMinuteCheck;
  return std::min(untilMinuteCheck, SecondsToNextMinuteUsed(now));
}

void IdlePass(Wait& wait) {
  MinuteCheck(wait);
  TimeLimitCheck();
  if (session.multitasker != kNoMultitasker) GiveUpTimeSlice();
  // The PC cannot see when the door next needs the clock: tell it, so that a waiting door
  // sleeps until then rather than looking every second.
  pc::NoteNothingDueFor(std::max(1, SecondsUntilACheckIsDue(wait)) * 1000);
}

Wait StartWait() {
  Wait wait;
  ComHonourXoff();
  StatusLine(false);
  return wait;
}

// A line that tells of a hang-up at once (a socket, a pipe) ends the wait then: a node held by
// a caller who is gone would wait for the inactivity limit.
void CallerGoneCheck() {
  if (pc::ComCallerGone(session.comPort)) EndForLostCarrier();
}

bool IsErase(uint8_t key) {
  return key == kBackspace || key == kDelete;
}

}  // namespace

void EndForLostCarrier() {
  EndSession("lost carrier", "Loss of Carrier Detected!  Returning to BBS!", false);
}

uint8_t ReadLocalKey() {
  const uint8_t key = pc::ReadKey();
  if (key != 0) return key;
  switch (pc::ReadKey()) {
    case pc::scan::kAltD:
      DropToDos();
      break;
    case pc::scan::kF6:
      session.minutesLeft = static_cast<int16_t>(session.minutesLeft - 5);
      StatusLine(false);
      break;
    case pc::scan::kF7:
      session.minutesLeft = static_cast<int16_t>(session.minutesLeft + 5);
      StatusLine(false);
      break;
    case pc::scan::kF9:
      sessionEnd.reason = "F9";
      pc::Halt(0);
    case pc::scan::kF10:
      if (!session.chatActive) ChatMode();
      break;
    case pc::scan::kHome:
      session.statusHelpShown = !session.statusHelpShown;
      StatusLine(true);
      break;
  }
  return 0;
}

DoorKey DoorReadKeyAndSource() {
  for (;;) {
    Wait wait = StartWait();
    if (session.baudRate == 0) {
      while (!pc::KeyPressed())
        IdlePass(wait);
    } else {
      if (!ComCarrier()) EndForLostCarrier();
      while (!pc::KeyPressed() && !ComCharReady()) {
        IdlePass(wait);
        CallerGoneCheck();
      }
      if (!pc::KeyPressed()) {
        if (const std::optional<uint8_t> key = ReadCallerKey()) return {*key, KeySource::kCaller};
        continue;
      }
    }
    // A local key goes before a waiting caller byte; a served hot key starts a new wait.
    if (const uint8_t key = ReadLocalKey(); key != 0) return {key, KeySource::kLocal};
  }
}

uint8_t DoorReadKey() {
  return DoorReadKeyAndSource().key;
}

void DoorReadLine(std::string& text, int16_t maxLength) {
  const std::size_t limit = maxLength <= 0 ? 80 : static_cast<std::size_t>(maxLength);
  text.clear();
  for (;;) {
    const uint8_t key = DoorReadKey();
    if (key == kEnter) {
      DoorWriteLn("");
      return;
    }
    if (IsErase(key)) {
      // Erased as BS, blank, BS: a lone BS erases on the local screen but not on most terminals.
      if (text.empty()) continue;
      text.pop_back();
      DoorWrite("\b \b");
    } else if (!IsDroppedControl(key) && text.size() < limit) {
      text.push_back(static_cast<char>(key));
      DoorWrite(std::string(1, static_cast<char>(key)));
    }
  }
}
