/*
 * Fills the shared session from a text drop file whose values are known by their line number
 * alone. ReadCallinfoBbs gives ReadTextDropFile the file names and a lambda; that frame tests,
 * opens and closes the file, and the lambda takes the lines strictly in order. Skipped lines count
 * as much as read ones, so a wrong skip count would shift the fields after it.
 */
#include "dropfile/callinfo_bbs.h"

#include "door/session.h"
#include "dropfile/drop_file.h"

namespace {

// Line 2 gives the rate as a code; an unknown code leaves the rate as it is.
void SetRateFromCode(const std::string& line) {
  // The codes do not follow the speed: 0 gives 2400 while 1 gives 300, so they are mapped one by
  // one and cannot be calculated.
  switch (TextToNumber(line)) {
    case 0:
      session.baudRate = 2400;
      break;
    case 1:
      session.baudRate = 300;
      break;
    case 2:
      session.baudRate = 1200;
      break;
    case 3:
      session.baudRate = 9600;
      break;
    case 4:
      session.baudRate = 19200;
      break;
    case 5:
      session.baudRate = 0;  // local
      break;
    case 6:
    case 7:
      session.baudRate = 38400;
      break;
    default:
      break;
  }
}

}  // namespace

void ReadCallinfoBbs() {
  const DropFileNames names{.inExistenceTest = "callinfo.bbs",
                            .whenOpened = "callinfo.bbs",
                            .inMessages = "CALLINFO.BBS"};
  ReadTextDropFile(names, [](TextFile& file) {
    session.userName = file.ReadText();  // 1
    session.userAlias = session.userName;
    SetRateFromCode(file.ReadText());                                           // 2
    session.userLocation = file.ReadText();                                     // 3
    session.securityLevel = static_cast<int16_t>(file.ReadNumber());            // 4
    session.minutesLeft = static_cast<int16_t>(file.ReadNumber());              // 5
    session.ansiEnabled = file.ReadTextIs("COLOR");                             // 6
    file.SkipLines(10);                                                         // 7-16
    session.userPhone = file.ReadText();                                        // 17
    file.SkipLines(11);                                                         // 18-28
    session.comPort = PortFromLine(file.ReadText());                            // 29
    file.SkipLines(3);                                                          // 30-32
    // A different text sets the flag, but a match does not clear it: the session then keeps the
    // value it had before.
    if (!file.ReadTextIs("Normal Connection")) session.errorCorrecting = true;  // 33
    file.SkipLines(1);                                                          // 34
    session.nodeNumber = static_cast<int16_t>(file.ReadNumber());               // 35
  });
}
