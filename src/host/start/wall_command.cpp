/*
 * Hooks the wall into the board's opening and runs a wall sync from the command line. The sync
 * first checks that there is one argument, that the configuration opens and that the page setting
 * has no error, and returns 1 if a check fails. Only then does it build a machine on a host
 * without a screen and run the wall code on it.
 */
#include "host/start/wall_command.h"

#include <fstream>

#include "app/board_hooks.h"
#include "host/charset/cp437.h"
#include "host/start/offline_host.h"
#include "host/start/page_upkeep.h"
#include "host/system/print.h"
#include "pc/machine.h"
#include "wall/wall.h"

namespace host {

void InstallWallHooks() {
  SetBoardOpeningHook(&wall::OpenWall);
}

bool AsksForWallSync(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == "--wall-sync";
}

int RunWallSync(const std::vector<std::string>& words) {
  if (words.size() != 2) {
    PrintProblem("usage: scrivlet --wall-sync CONFIG");
    return 1;
  }
  if (!std::ifstream(words[1])) {
    PrintProblem("the door configuration " + words[1] + " does not open");
    return 1;
  }
  const PageSetting page = ReadPageSetting();
  if (!page.error.empty()) {
    PrintProblem(page.error);
    return 1;
  }
  // The event has no screen: the sysop's lines go to standard error.
  const auto tellSysop = [](const std::string& line) { PrintError(Cp437ToUtf8(line) + "\n"); };
  OfflineHost eventHost(tellSysop);
  // A sync that added posts rewrites the board's page, as a save does.
  KeepBoardPage(page.path, [](const std::string& problem) { PrintProblem(problem); });
  pc::Machine machine(eventHost);
  machine.dos.commandLine = {words[1]};
  pc::Machine::MakeCurrent(&machine);
  int exitCode = 0;
  // A ProgramEnd thrown by the wall code brings its exit code here, so the current machine is
  // cleared on this path too.
  try {
    exitCode = wall::SyncForEvent();
  } catch (const pc::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  pc::Machine::MakeCurrent(nullptr);
  return exitCode;
}

}  // namespace host
