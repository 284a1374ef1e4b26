/*
 * Fills the shared session from a text drop file inside the frame of ReadTextDropFile, taking or
 * skipping lines in a fixed order. The one name in use serves as both user name and alias. Rate
 * and port are plain numbers here, so the port does not go through PortFromLine.
 */
#include "dropfile/sfdoors_dat.h"

#include "door/session.h"
#include "dropfile/drop_file.h"

void ReadSfdoorsDat() {
  const DropFileNames names{
      .inExistenceTest = "sfdoors.dat", .whenOpened = "sfdoors.dat", .inMessages = "SFDOORS.DAT"};
  ReadTextDropFile(names, [](TextFile& file) {
    file.SkipLines(1);                   // 1
    session.userName = file.ReadText();  // 2
    session.userAlias = session.userName;
    file.SkipLines(2);                                                // 3-4
    session.baudRate = file.ReadNumber();                             // 5
    session.comPort = static_cast<int16_t>(file.ReadNumber());        // 6
    session.minutesLeft = static_cast<int16_t>(file.ReadNumber());    // 7
    file.SkipLines(2);                                                // 8-9
    session.ansiEnabled = file.ReadTextIs("TRUE");                    // 10
    session.securityLevel = static_cast<int16_t>(file.ReadNumber());  // 11
    file.SkipLines(9);                                                // 12-20
    // "TRUE" sets the flag; another text leaves the session's earlier value, unlike the ANSI line
    // above, which is assigned either way.
    if (file.ReadTextIs("TRUE")) session.errorCorrecting = true;      // 21
    file.SkipLines(2);                                                // 22-23
    session.nodeNumber = static_cast<int16_t>(file.ReadNumber());     // 24
  });
}
