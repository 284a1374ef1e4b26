#pragma once
// The PC's world for a command that only reads the board's files (--check, --html): no line or
// screen is opened and the door never waits, and the sysop's lines are kept for the command to
// tell.
#include <string>
#include <vector>

#include "host/system/wall_clock.h"
#include "pc/host.h"

namespace host {

class FileReadingHost : public pc::Host {
 public:
  int64_t NowMs() override { return clock_.NowMs(); }
  void Idle(int64_t /*untilMs*/) override {}
  void Pause(int /*milliseconds*/) override {}
  bool RunProgram(const std::string& /*path*/, const std::string& /*arguments*/) override {
    return false;
  }
  void SysopMessage(const std::string& line) override { messages.push_back(line); }

  std::vector<std::string> messages;

 private:
  WallClock clock_;
};

}  // namespace host
