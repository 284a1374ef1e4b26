/*
 * Fills the shared session from a text drop file inside the frame of ReadTextDropFile. Values have
 * no labels, so the order of reads and skips is the format itself: the port comes before the rate,
 * and the alias stands far from the name, on the last line read. Moving a statement would give its
 * field another line's value.
 */
#include "dropfile/tribbs_sys.h"

#include "door/session.h"
#include "dropfile/drop_file.h"

void ReadTribbsSys() {
  const DropFileNames names{
      .inExistenceTest = "tribbs.sys", .whenOpened = "TRIBBS.SYS", .inMessages = "TRIBBS.SYS"};
  ReadTextDropFile(names, [](TextFile& file) {
    file.SkipLines(1);                                                // 1
    session.userName = file.ReadText();                               // 2
    file.SkipLines(1);                                                // 3
    session.securityLevel = static_cast<int16_t>(file.ReadNumber());  // 4
    file.SkipLines(1);                                                // 5
    session.ansiEnabled = file.ReadTextIs("Y");                       // 6
    session.minutesLeft = static_cast<int16_t>(file.ReadNumber());    // 7
    file.SkipLines(3);                                                // 8-10
    session.nodeNumber = static_cast<int16_t>(file.ReadNumber());     // 11
    session.comPort = static_cast<int16_t>(file.ReadNumber());        // 12
    session.baudRate = file.ReadNumber();                             // 13
    file.SkipLines(2);                                                // 14-15
    // "Y" turns the flag on; another answer does not turn it off, so an earlier setting survives.
    if (file.ReadTextIs("Y")) session.errorCorrecting = true;         // 16
    file.SkipLines(2);                                                // 17-18
    session.userAlias = file.ReadText();                              // 19
  });
}
