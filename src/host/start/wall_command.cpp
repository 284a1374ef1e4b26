#include "host/start/wall_command.h"

#include <fstream>

#include "app/board_hooks.h"
#include "host/charset/cp437.h"
#include "host/system/print.h"
#include "host/system/wall_clock.h"
#include "pc/machine.h"
#include "wall/wall.h"

namespace host {

namespace {

// The event has no screen: the sysop's lines go to standard error.
class EventHost : public pc::Host {
 public:
  int64_t NowMs() override { return clock_.NowMs(); }
  void Idle(int64_t /*untilMs*/) override {}
  void Pause(int /*milliseconds*/) override {}
  bool RunProgram(const std::string& /*path*/, const std::string& /*arguments*/) override {
    return false;
  }
  void SysopMessage(const std::string& line) override { PrintError(Cp437ToUtf8(line) + "\n"); }

 private:
  WallClock clock_;
};

}  // namespace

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
  EventHost eventHost;
  pc::Machine machine(eventHost);
  machine.dos.commandLine = {words[1]};
  pc::Machine::MakeCurrent(&machine);
  int exitCode = 0;
  try {
    exitCode = wall::SyncForEvent();
  } catch (const pc::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  pc::Machine::MakeCurrent(nullptr);
  return exitCode;
}

}  // namespace host
