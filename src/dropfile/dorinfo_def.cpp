/*
 * Picks which DORINFO file to read, then fills the session from its twelve lines through the
 * shared frame for text drop files, which ends the door if the file is missing or cannot be opened
 * or read. The lines are taken strictly in order, so each skip keeps the later fields on their own
 * lines.
 */
#include "dropfile/dorinfo_def.h"

#include "door/session.h"
#include "dropfile/drop_file.h"
#include "pc/machine.h"

namespace {

// Boards that number their nodes write DORINFOn.DEF; a single one of them stands in for a
// missing DORINFO1.DEF.
std::string DorinfoFileName() {
  const auto found = pc::FindDosFiles(session.dropFilePath + "dorinfo?.def");
  const bool hasNodeOne = std::any_of(found.begin(), found.end(), [](const std::string& name) {
    return UpperCase(name) == "DORINFO1.DEF";
  });
  // With DORINFO3.DEF alone its name is returned; with the files of nodes 2 and 3 the choice would
  // be open, so the default name stands.
  return found.size() == 1 && !hasNodeOne ? found.front() : "dorinfo1.def";
}

}  // namespace

void ReadDorinfoDef() {
  const std::string fileName = DorinfoFileName();
  // The messages name the file read, the node's own one too.
  const std::string nameInMessages = UpperCase(fileName);
  const DropFileNames names{.inExistenceTest = fileName,
                            .whenOpened = fileName,
                            .inMessages = nameInMessages,
                            .readErrorSuffix = nameInMessages};
  ReadTextDropFile(names, [](TextFile& file) {
    file.SkipLines(3);                                // 1-3
    session.comPort = PortFromLine(file.ReadText());  // 4
    // The number ends at the first blank, so only 2400 is taken and the rest of the line is passed
    // over.
    session.baudRate = file.ReadNumber();             // 5, "2400 BAUD,N,8,1"
    file.SkipLines(1);                                // 6
    const std::string firstPart = file.ReadText();    // 7
    const std::string secondPart = file.ReadText();   // 8
    // Two texts of up to 255 bytes and a blank could make 511, hence the cut.
    session.userName = (firstPart + " " + secondPart).substr(0, kMaxText);
    session.userAlias = session.userName;
    session.userLocation = file.ReadText();                           // 9
    session.ansiEnabled = file.ReadTextIs("1");                       // 10
    session.securityLevel = static_cast<int16_t>(file.ReadNumber());  // 11
    session.minutesLeft = static_cast<int16_t>(file.ReadNumber());    // 12
  });
}
