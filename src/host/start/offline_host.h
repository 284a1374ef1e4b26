#pragma once
// The host of a run without a caller, a line or a screen (--check, --html, --wall-sync): the door
// never waits here, runs no program, and the sysop's lines go where the run says.
#include <functional>
#include <string>
#include <vector>

#include "host/system/wall_clock.h"
#include "pc/host.h"

namespace host {

class OfflineHost : public pc::Host {
 public:
  explicit OfflineHost(std::function<void(const std::string&)> tellSysop)
      : tellSysop_(std::move(tellSysop)) {}
  int64_t NowMs() override { return clock_.NowMs(); }
  void Idle(int64_t /*untilMs*/) override {}
  void Pause(int /*milliseconds*/) override {}
  bool RunProgram(const std::string& /*path*/, const std::string& /*arguments*/) override {
    return false;
  }
  void SysopMessage(const std::string& line) override { tellSysop_(line); }

 private:
  std::function<void(const std::string&)> tellSysop_;
  WallClock clock_;
};

// For a command that tells the sysop's lines itself (--check, --html): it keeps them.
class MessageKeepingHost : public OfflineHost {
 public:
  MessageKeepingHost()
      : OfflineHost([this](const std::string& line) { messages.push_back(line); }) {}

  std::vector<std::string> messages;
};

}  // namespace host
