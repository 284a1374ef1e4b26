#include "start/config.h"

#include <array>
#include <string>
#include <vector>

#include "door/fatal.h"
#include "door/session.h"
#include "door/text_file.h"
#include "dropfile/callinfo_bbs.h"
#include "dropfile/chain_txt.h"
#include "dropfile/door32_sys.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo_def.h"
#include "dropfile/drop_file.h"
#include "dropfile/pcboard_sys.h"
#include "dropfile/rlogin_logon.h"
#include "dropfile/sfdoors_dat.h"
#include "dropfile/tribbs_sys.h"
#include "pc/machine.h"

namespace {

// One row for each board type: the keyword in capitals, the reader to run, and the file names,
// which are used here only to fill boardTypeChosen.
struct BoardType {
  const char* keyword;
  void (*readDropFile)();
  std::vector<std::string> dropFiles;
};

const std::array<BoardType, 9> kBoardTypes = {{
    {"GAP", ReadDoorSys, {"DOOR.SYS"}},
    {"PCB", ReadPcboardSys, {"PCBOARD.SYS", "USERS"}},
    {"SF", ReadSfdoorsDat, {"SFDOORS.DAT"}},
    {"RBBS", ReadDorinfoDef, {"DORINFO?.DEF"}},
    {"WC", ReadCallinfoBbs, {"CALLINFO.BBS"}},
    {"TRIBBS", ReadTribbsSys, {"TRIBBS.SYS"}},
    {"WWIV", ReadChainTxt, {"CHAIN.TXT"}},
    {"DOOR32", ReadDoor32Sys, {"DOOR32.SYS"}},
    {"RLOGIN", ReadRloginLogon, {}},  // no drop file: the caller's line names the caller
}};

// The count is tested first, so the second word is read only when there is one; "/l" does as well
// as "/L".
bool LocalLogonAsked() {
  return pc::ParamCount() >= 2 && UpperCase(pc::ParamStr(2)) == "/L";
}

void LocalLogon() {
  pc::WriteSysopLine("\xFE Local Logon");
  // An empty name asks again, so the loop ends only with a name or with F9, which leaves the
  // program with exit code 0.
  do {
    pc::Console().Write("\xFE Please enter your name: ");
    session.userName = pc::ConsoleReadLine([](uint8_t scanCode) {
      if (scanCode == pc::scan::kF9) pc::Halt(0);  // the quit key, as in every wait
    });
  } while (session.userName.empty());
}

// A slash already ends a Linux directory; anything else gets the DOS separator.
void EndDropFilePathWithSeparator() {
  const std::string& path = session.dropFilePath;
  // "C:\BBS" gains a backslash, "/bbs/" stays as it is, and an empty path becomes a lone
  // backslash.
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) session.dropFilePath += '\\';
}

void ReadBoardDropFile(const std::string& boardType) {
  const std::string keyword = UpperCase(boardType);
  for (const BoardType& type : kBoardTypes) {
    // The match is exact apart from case: "gap" finds GAP, but a keyword with a blank after it
    // finds nothing and ends in the error below.
    if (keyword != type.keyword) continue;
    // Set before the reader runs, so the choice is already in place while it works.
    boardTypeChosen = {type.keyword, type.dropFiles};
    return type.readDropFile();
  }
  DoorFatal("Error in configuration--invalid BBS type '" + keyword + "'!");
}

}  // namespace

BoardTypeChoice boardTypeChosen;

std::string ReadConfigFile(const std::string& configName) {
  TextFile file(configName, IoCheck::kTested);
  file.OpenRead();
  // Tested apart from the reads, so a file that cannot be opened gets its own message.
  if (TakeIoResult() != 0) DoorFatal("ERROR: Unable to open file '" + configName + "'!");
  // The reads follow the file's line order; swapping two would put values into the wrong fields.
  const std::string boardType = file.ReadText();  // 1
  session.dropFilePath = file.ReadText();         // 2
  session.sysopName = file.ReadText();            // 3
  session.bbsName = file.ReadText();              // 4
  session.lockedBaud = file.ReadNumber();         // 5
  file.Close();
  if (TakeIoResult() != 0) DoorFatal("Error in configuration file '" + configName + "'!");
  return boardType;
}

void ReadDoorConfig() {
  if (pc::ParamCount() < 1) DoorFatal("ERROR: Config file name not specified on command line!");
  const std::string boardType = ReadConfigFile(pc::ParamStr(1));
  // Comes after the file is read, so a local logon still has the sysop and board names, but before
  // the board type is looked up, so an unknown type does not stop it.
  if (LocalLogonAsked()) return LocalLogon();
  // Must come before the drop file is read, since the readers take no arguments and the path lies
  // in the session record.
  EndDropFilePathWithSeparator();
  ReadBoardDropFile(boardType);
  if (session.lockedBaud != 0)
    pc::WriteSysopLine("\xFE Serial port locked at: " + std::to_string(session.lockedBaud));
}

int32_t CommandLineIrq() {
  // This is the same word that can ask for a local logon; "/L" is no number and so gives 0, while
  // "$0A" gives 10.
  return TextToNumber(pc::ParamStr(2));
}
