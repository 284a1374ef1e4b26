/*
 * Fills the session from the logon held by the caller's line on COM1, where other board types read
 * a file.
 */
#include "dropfile/rlogin_logon.h"

#include "door/fatal.h"
#include "door/session.h"
#include "pc/line_services.h"

void ReadRloginLogon() {
  constexpr int kCallersPort = 1;
  const std::optional<pc::LineLogon> logon = pc::TakeComLogon(kCallersPort);
  // DoorFatal ends the program, so from here on logon holds a value.
  if (!logon) DoorFatal("ERROR: No RLogin caller on COM1 (board type RLOGIN is run by --rlogin)!");
  session.userName = logon->userName;
  session.userLocation = logon->userLocation;
  session.baudRate = logon->rate;
  session.ansiEnabled = logon->ansi;
  session.securityLevel = logon->securityLevel;
  session.minutesLeft = logon->minutesLeft;
  session.nodeNumber = logon->nodeNumber;
  session.comPort = kCallersPort;
}
