/*
 * Brings the door up in dependency order and takes it down at exit. The configuration comes before
 * the serial port, whose number, speed and flow control are read from the session record. The exit
 * procedure is registered earlier still, so it can run with the port unopened; ComClose then
 * returns at once.
 */
#include "start/startup.h"

#include "door/fatal.h"
#include "door/multitasker.h"
#include "door/session.h"
#include "door/session_end.h"
#include "input/status_line.h"
#include "pc/line_services.h"
#include "pc/machine.h"
#include "serial/com_port.h"
#include "start/config.h"
#include "terminal/output.h"

namespace {

constexpr uint16_t kMonochromeSegment = 0xB000;

bool MonochromeMode() {
  pc::Registers r;
  r.setAh(0x0F);
  pc::Intr(0x10, r);
  return r.al() == 7;
}

void TakeIrqOverride() {
  if (pc::ParamCount() < 2) return;
  const int32_t irq = CommandLineIrq();
  // Two controllers of eight lines each: ComOpen turns 10 into vector 0x72 and mask 0x04 on the
  // second.
  if (irq < 0 || irq > 15) DoorFatal("ERROR: Invalid Nonstandard IRQ!");
  session.irqOverride = static_cast<int16_t>(irq);
}

void RecordTimeOfEntry() {
  uint16_t hundredths;
  pc::GetTime(session.startHour, session.startMinute, session.startSecond, hundredths);
}

}  // namespace

void InstallOutputHooks() {
  SetClearScreenHook([] { StatusLine(false); });
}

std::string FirstWord(const std::string& name) {
  return name.substr(0, name.find(' '));
}

void DoorInit() {
  InstallOutputHooks();
  session.multitasker = DetectMultitasker();
  pc::AddExitProc(DoorExit);
  if (MonochromeMode()) session.videoSegment = kMonochromeSegment;
  ReadDoorConfig();
  session.firstName = FirstWord(session.userName);
  TakeIrqOverride();
  if (session.lineHandle >= 0)
    pc::HandOverComLine(session.comPort, {session.lineHandle, session.lineHandoverSerial});
  ComOpen(session.comPort,
          {session.irqOverride, session.ctsFlowControl, session.xonXoffFlowControl});
  // Without a locked rate the session's baudRate applies; if that is 0 too, ComSetBaud leaves the
  // divisor alone and only 8N1 is set.
  ComSetParams(session.lockedBaud != 0 ? session.lockedBaud : session.baudRate, 8, 0, 1);
  if (session.baudRate != 0 && session.ansiEnabled) pc::LearnComCaller(session.comPort);
  RecordTimeOfEntry();
  sessionEnd.begun = true;
  pc::TextScreen& screen = pc::Console();
  screen.snowCheck = false;
  screen.localAttr = 7;
  screen.Window(1, 1, 80, 25);
  screen.ClrScr();
  // Rows 24 and 25 stay outside the window; DoorExit clears just those two.
  screen.Window(1, 1, 80, 23);
  StatusLine(true);
}

void DoorExit() {
  // Comes before ComClose, since ComSendChar drops every byte once the port is closed.
  DoorSetColor(7, 0);
  ComClose();
  pc::TextScreen& screen = pc::Console();
  screen.localAttr = 7;
  screen.Window(1, 24, 80, 25);
  screen.ClrScr();
}
