#pragma once
// The modelled PC's world on Linux: the wall clock, waits on the terminal, the lines and the
// signals, the sysop's terminal, the shell and the sysop's messages.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/console/door_consoles.h"
#include "host/line/host_line.h"
#include "host/line/line_device.h"
#include "host/sysop/sysop_key_gate.h"
#include "host/sysop/sysop_terminal.h"
#include "host/system/wall_clock.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace host {

// Whose the terminal on standard input and output is. kSysopOrCaller: shown as the sysop's,
// but nothing says it is not the caller's (a local session by the drop file, without /L).
enum class TerminalOwner { kNone, kUndecided, kSysop, kSysopOrCaller, kCaller };

// The decision once it can be made: nullopt while nothing says yet.
std::optional<TerminalOwner> DecideTerminalOwner(const HostLine* openedLine, bool doorWaits);

class LinuxHost : public pc::Host {
 public:
  static constexpr int64_t kDrawIntervalMs = 40;
  static constexpr int kExitFlushMs = 2000;

  // localLogon: the terminal is the sysop's from the start.
  explicit LinuxHost(bool localLogon);

  const OpenContext& openContext() const { return context_; }
  void Attach(pc::Machine& machine, std::vector<HostLine*> lines);
  TerminalOwner owner() const { return owner_; }

  int64_t NowMs() override { return clock_.NowMs(); }
  void Idle(int64_t untilMs) override;
  void ServeWithoutWaiting() override;
  void Pause(int milliseconds) override;
  bool RunProgram(const std::string& path, const std::string& arguments) override;
  void SysopMessage(const std::string& message) override;
  void Bell() override;

  // What ended the program as only the host knows it (a signal, a hang-up, a lost line), or "";
  // looks at the lines for a hang-up that nobody read.
  std::string FindEndCause();
  // A fault the door goes on past: held on the sysop's screen until a key, and on standard error
  // unless that is the caller's line (after the screen is given back when it is the terminal
  // the screen is drawn on).
  void TellProblem(const std::string& text);
  // The end of the session, for a sysop who saw no screen: on standard error unless that is
  // the caller's line.
  void TellEndOfSession(const std::string& report);
  // At exit: the rest of the output, every line released, consoles told how the door ended,
  // the terminal left readable.
  void Finish(int exitCode, const std::string& endReason);

 private:
  void Settle(bool doorWaits);
  void TakeSysopTerminal();
  void AnswerSignals();
  void AnswerHangup();
  [[noreturn]] void EndProgram(const std::string& cause);
  void FlushLines();
  void Draw(bool evenIfRecent);
  bool CursorHidden() const;
  void ServeConsoles(bool evenIfRecent, const WaitSet* waited = nullptr);
  void TellSysop(const std::string& text);
  // Takes the sysop's keys while a line waits for its caller: true for F9.
  bool SysopEndsWait();
  bool SysopSeesScreen() const;
  bool SysopTerminalHungUp() const;
  bool StandardErrorIsCallers() const;
  // One pass of the host's wait over everything it watches: the sysop's terminal, the lines and
  // a caller coming to one, the consoles. A pause waits for no caller input and leaves signals
  // to the next wait. True when a signal came.
  enum class Pass { kIdle, kPause };
  bool WaitPass(int timeoutMs, Pass pass);
  // Passes of the wait while a line waits for its caller; F9 ends the door.
  void WaitForCaller(const std::function<bool()>& done);

  WallClock clock_;
  OpenContext context_;
  SysopKeyGate keys_;
  SysopTerminal terminal_;
  console::DoorConsoles consoles_;
  pc::Machine* machine_ = nullptr;
  std::vector<HostLine*> lines_;
  TerminalOwner owner_;
  bool terminalGone_ = false;
  std::string endCause_;
  std::vector<std::string> problemsAfterScreen_;
  int64_t drawnAtMs_ = -kDrawIntervalMs;
};

}  // namespace host
