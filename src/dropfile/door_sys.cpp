/*
 * Fills the shared session from a text drop file inside the frame of ReadTextDropFile. The port on
 * the first line decides how the second is used, so the two cannot be read independently; after
 * that the lines have fixed meanings and are taken or skipped in order.
 */
#include "dropfile/door_sys.h"

#include "door/session.h"
#include "dropfile/drop_file.h"

void ReadDoorSys() {
  // The read error has its own wording here: the default prefix is replaced, and naming the suffix
  // drops the "!" that the default would add.
  const DropFileNames names{.inExistenceTest = "door.sys",
                            .whenOpened = "door.sys",
                            .inMessages = "DOOR.SYS",
                            .readErrorPrefix = "ERROR: Could not read from file: ",
                            .readErrorSuffix = "DOOR.SYS"};
  ReadTextDropFile(names, [](TextFile& file) {
    session.comPort = PortFromLine(file.ReadText());  // 1
    if (session.comPort != 0) {
      session.baudRate = file.ReadNumber();  // 2
    } else {
      file.SkipLines(1);  // 2: a local session has no rate
      session.baudRate = 0;
    }
    file.SkipLines(1);                                                // 3
    session.nodeNumber = static_cast<int16_t>(file.ReadNumber());     // 4
    file.SkipLines(5);                                                // 5-9
    session.userName = file.ReadText();                               // 10
    session.userLocation = file.ReadText();                           // 11
    session.userPhone = file.ReadText();                              // 12
    file.SkipLines(2);                                                // 13-14
    session.securityLevel = static_cast<int16_t>(file.ReadNumber());  // 15
    file.SkipLines(3);                                                // 16-18
    session.minutesLeft = static_cast<int16_t>(file.ReadNumber());    // 19
    session.ansiEnabled = file.ReadTextIs("GR");                      // 20
    file.SkipLines(15);                                               // 21-35
    session.userAlias = file.ReadText();                              // 36
    file.SkipLines(1);                                                // 37
    // Only "Y" changes the flag; another answer leaves the earlier value.
    if (file.ReadTextIs("Y")) session.errorCorrecting = true;         // 38
  });
}
