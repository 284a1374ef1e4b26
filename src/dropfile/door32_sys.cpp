#include "dropfile/door32_sys.h"

#include "door/session.h"
#include "dropfile/drop_file.h"

namespace {

constexpr int32_t kSerialCommType = 1;
// Boards write 0 or less for a telnet caller; a connected caller must still be sent output.
constexpr int32_t kRateWithoutOne = 38400;
constexpr int16_t kAnsiEmulation = 1;  // 1 ANSI, 2 AVATAR, 3 RIP, 4 max graphics all take ANSI

// One board writes line 9 in seconds; it names itself on line 4.
bool CountsSeconds(const std::string& boardName) {
  return boardName.rfind("WWIV", 0) == 0;
}

}  // namespace

void ReadDoor32Sys() {
  const DropFileNames names{
      .inExistenceTest = "door32.sys", .whenOpened = "door32.sys", .inMessages = "DOOR32.SYS"};
  ReadTextDropFile(names, [](TextFile& file) {
    session.lineHandoverSerial = file.ReadNumber() == kSerialCommType;  // 1
    session.lineHandle = file.ReadNumber();                             // 2
    const int32_t rate = file.ReadNumber();                             // 3
    session.baudRate = rate > 0 ? rate : kRateWithoutOne;
    session.comPort = 1;                                  // wherever the caller is, it is COM1
    const bool seconds = CountsSeconds(file.ReadText());  // 4
    file.SkipLines(1);                                    // 5
    session.userName = file.ReadText();                   // 6
    session.userAlias = file.ReadText();                  // 7
    session.securityLevel = static_cast<int16_t>(file.ReadNumber());  // 8
    const int32_t timeLeft = file.ReadNumber();                       // 9
    session.minutesLeft = seconds ? MinutesFromSeconds(timeLeft) : static_cast<int16_t>(timeLeft);
    session.ansiEnabled = file.ReadNumber() >= kAnsiEmulation;     // 10
    session.nodeNumber = static_cast<int16_t>(file.ReadNumber());  // 11
  });
}
