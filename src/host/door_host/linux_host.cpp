#include "host/door_host/linux_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "host/charset/cp437.h"
#include "host/sysop/terminal_type.h"
#include "host/system/host_wait.h"
#include "host/system/print.h"
#include "host/system/program_runner.h"
#include "host/system/signals.h"
#include "host/system/trace.h"

namespace host {

namespace {

// The PC asks for at most a byte's send budget (two minutes); a day keeps poll's timeout in its
// range whatever it asks.
constexpr int64_t kLongestWaitMs = 24 * 3'600'000;
constexpr const char* kShellRefused =
    "Alt+D: no shell here, this terminal may be the caller's (start the door with /L)";

bool TerminalOnStandardInputAndOutput() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

dev_t TerminalDevice() {
  struct stat status {};
  return fstat(STDOUT_FILENO, &status) == 0 ? status.st_rdev : 0;
}

std::string WithoutBells(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\a'), text.end());
  return text;
}

}  // namespace

std::optional<TerminalOwner> DecideTerminalOwner(const HostLine* openedLine, bool doorWaits) {
  // The caller's line is another device: the terminal cannot be the caller's.
  if (openedLine && !openedLine->awaitingTerminal()) return TerminalOwner::kSysop;
  if (openedLine && openedLine->rateSet()) return TerminalOwner::kCaller;
  // A line on the terminal at rate 0, or a wait without a port: a local session by the drop
  // file, which a board may yet run with its caller on this terminal.
  if (openedLine || doorWaits) return TerminalOwner::kSysopOrCaller;
  return std::nullopt;
}

LinuxHost::LinuxHost(bool localLogon)
    : keys_([this](uint8_t code) { machine_->keyboard.Press(code); },
            [this] { terminal_.HoldNotice(kShellRefused); }),
      terminal_([this](uint8_t code) { keys_.Press(code); }),
      consoles_([this](const std::string& text) { SysopMessage(text); }) {
  context_.terminalPresent = TerminalOnStandardInputAndOutput();
  context_.terminalDevice = context_.terminalPresent ? TerminalDevice() : 0;
  context_.tellSysop = [this](const std::string& text) { TellSysop(text); };
  context_.waitUntil = [this](const std::function<bool()>& done) { WaitForCaller(done); };
  owner_ = !context_.terminalPresent ? TerminalOwner::kNone
           : localLogon              ? TerminalOwner::kSysop
                                     : TerminalOwner::kUndecided;
  InstallSignalHandlers();
}

void LinuxHost::Attach(pc::Machine& machine, std::vector<HostLine*> lines) {
  machine_ = &machine;
  lines_ = std::move(lines);
  if (owner_ == TerminalOwner::kSysop) TakeSysopTerminal();
}

void LinuxHost::Settle(bool doorWaits) {
  if (owner_ == TerminalOwner::kUndecided) {
    const auto opened = std::find_if(lines_.begin(), lines_.end(),
                                     [](const HostLine* line) { return line->opened(); });
    const std::optional<TerminalOwner> decided =
        DecideTerminalOwner(opened == lines_.end() ? nullptr : *opened, doorWaits);
    if (!decided) return;
    owner_ = *decided;
    if (owner_ == TerminalOwner::kCaller) (*opened)->TakeTerminal();
    if (owner_ != TerminalOwner::kCaller) TakeSysopTerminal();
  }
  // Any other line on the terminal has no use: the sysop or the first line has it.
  for (HostLine* line : lines_)
    if (line->awaitingTerminal()) line->LeaveTerminal();
}

void LinuxHost::TakeSysopTerminal() {
  const std::string problem = TerminalDrawingProblem();
  if (problem.empty() && terminal_.Start()) {
    keys_.AllowShell(owner_ == TerminalOwner::kSysop);
    return;
  }
  owner_ = TerminalOwner::kNone;
  if (StandardErrorIsCallers()) return;
  const std::string why = problem.empty() ? "ncurses cannot start here" : problem;
  PrintProblem("no sysop's screen: " + why);
}

void LinuxHost::WaitForCaller(const std::function<bool()>& done) {
  while (!done()) {
    WaitPass(-1, Pass::kIdle);
    if (SysopEndsWait()) pc::Halt(0);
  }
}

bool LinuxHost::SysopEndsWait() {
  // No caller is there to type for: keys other than F9 are dropped.
  bool quit = false;
  pc::Keyboard& keyboard = machine_->keyboard;
  while (keyboard.HasKey())
    if (keyboard.Take() == 0 && keyboard.HasKey()) quit |= keyboard.Take() == pc::scan::kF9;
  return quit;
}

bool LinuxHost::SysopSeesScreen() const {
  return (owner_ == TerminalOwner::kSysop || owner_ == TerminalOwner::kSysopOrCaller) &&
         terminal_.started() && !terminalGone_;
}

bool LinuxHost::SysopTerminalHungUp() const {
  if (!context_.terminalPresent || owner_ == TerminalOwner::kCaller) return false;
  return PollNow(STDIN_FILENO, 0) & POLLHUP;
}

void LinuxHost::AnswerSignals() {
  TakeWakeUps();
  if (TakeHangup()) AnswerHangup();
  // During the exit procedure the program is ending already.
  if (const int signal = TakeTerminateRequest(); signal != 0 && !machine_->exiting)
    EndProgram(signal == SIGINT ? "SIGINT" : "SIGTERM");
}

// SIGHUP: a terminal hung up. The sysop's alone leaves a caller on another line served; any
// other, or one that no terminal shows, is the caller's.
void LinuxHost::AnswerHangup() {
  const bool sysopGone = SysopTerminalHungUp();
  if (sysopGone) terminalGone_ = true;
  const bool callerGone = std::any_of(lines_.begin(), lines_.end(),
                                      [](const HostLine* line) { return line->HungUp(); });
  const bool callerServed = std::any_of(lines_.begin(), lines_.end(),
                                        [](const HostLine* line) { return line->active(); });
  if ((callerGone || !sysopGone || !callerServed) && !machine_->exiting) EndProgram("hang-up");
}

void LinuxHost::EndProgram(const std::string& cause) {
  endCause_ = cause;
  pc::Halt(0);
}

std::string LinuxHost::FindEndCause() {
  if (!endCause_.empty()) return endCause_;
  const bool lost = std::any_of(lines_.begin(), lines_.end(), [](HostLine* line) {
    line->CheckHangup();
    return line->active() && !line->Carrier();
  });
  return lost ? "lost carrier" : "";
}

void LinuxHost::FlushLines() {
  for (HostLine* line : lines_)
    line->Flush();
}

void LinuxHost::Draw(bool evenIfRecent) {
  if (!SysopSeesScreen()) return;
  const int64_t now = NowMs();
  if (!evenIfRecent && now - drawnAtMs_ < kDrawIntervalMs) return;
  drawnAtMs_ = now;
  terminal_.Draw(machine_->screen, CursorHidden());
}

bool LinuxHost::CursorHidden() const {
  return machine_->dos.cursorShape & pc::kCursorOff;
}

void LinuxHost::ServeConsoles(bool evenIfRecent, const WaitSet* waited) {
  consoles_.Serve(*machine_, CursorHidden(), evenIfRecent, waited);
}

// Settles whose the terminal is, answers signals (which may end the program), writes what the
// lines gathered, serves the consoles, and takes the sysop's keys and draws when due.
void LinuxHost::ServeWithoutWaiting() {
  Settle(false);
  AnswerSignals();
  FlushLines();
  ServeConsoles(false);
  if (!SysopSeesScreen()) return;
  terminal_.ReadKeys();
  Draw(false);
}

bool LinuxHost::WaitPass(int timeoutMs, Pass pass) {
  WaitSet set;
  const bool sysopKeys = SysopSeesScreen();
  if (sysopKeys) set.Add(STDIN_FILENO, POLLIN);
  for (const HostLine* line : lines_)
    line->AddWaits(set, pass == Pass::kPause);
  consoles_.Listen();
  consoles_.AddWaits(set);
  const bool signalled = WaitOnce(set, timeoutMs);
  for (HostLine* line : lines_)
    line->Serve(set);
  if (signalled && pass != Pass::kPause) AnswerSignals();
  ServeConsoles(true, &set);
  if (sysopKeys) {
    // A terminal that hung up has nothing more to read; watching it would only spin.
    if (set.HungUp(STDIN_FILENO)) terminalGone_ = true;
    if (SysopSeesScreen()) terminal_.ReadKeys();
  }
  return signalled;
}

void LinuxHost::Idle(int64_t untilMs) {
  Settle(true);
  AnswerSignals();
  FlushLines();
  Draw(true);
  ServeConsoles(true);
  // As long as the PC asks, unless the host has work of its own due sooner.
  const int64_t ms = std::min(untilMs - NowMs(), consoles_.MsUntilDue().value_or(kLongestWaitMs));
  WaitPass(static_cast<int>(std::clamp<int64_t>(ms, 0, kLongestWaitMs)), Pass::kIdle);
}

void LinuxHost::Pause(int milliseconds) {
  Settle(true);
  FlushLines();
  Draw(true);
  const int64_t until = NowMs() + milliseconds;
  // A signal cuts the pause short; the next wait answers it. Caller input waits for the door.
  for (int64_t now = NowMs(); now < until; now = NowMs()) {
    if (WaitPass(static_cast<int>(until - now), Pass::kPause)) return;
    FlushLines();
  }
}

bool LinuxHost::RunProgram(const std::string& path, const std::string& arguments) {
  Settle(true);
  // Alt+D came from a console: the shell is that console's.
  if (consoles_.ShellAsked()) {
    FlushLines();
    ServeConsoles(true);
    return consoles_.RunShell(*machine_, {path, arguments});
  }
  if (!SysopSeesScreen()) return false;
  FlushLines();
  Draw(true);
  terminal_.Suspend();
  const RunOutcome outcome = RunAndWait({path, arguments});
  terminal_.Resume();
  Draw(true);
  // The signal that stopped the program ends the door now, before the screen is painted back.
  if (outcome == RunOutcome::kStopped) AnswerSignals();
  return outcome != RunOutcome::kNotStarted;
}

void LinuxHost::SysopMessage(const std::string& message) {
  if (SysopSeesScreen() || StandardErrorIsCallers()) return;
  PrintError(Cp437ToUtf8(WithoutBells(message)) + "\n");
}

void LinuxHost::TellSysop(const std::string& text) {
  // A line that is not the terminal is being opened: the terminal, if any, is the sysop's.
  if (owner_ == TerminalOwner::kUndecided) {
    owner_ = TerminalOwner::kSysop;
    TakeSysopTerminal();
  }
  if (SysopSeesScreen()) {
    Draw(true);
    terminal_.ShowNotice(text + "  [F9] Quit Door");
  } else if (!StandardErrorIsCallers()) {
    PrintError(text + "\n");
  }
}

void LinuxHost::TellProblem(const std::string& text) {
  if (SysopSeesScreen()) terminal_.HoldNotice(text);
  if (StandardErrorIsCallers()) return;
  if (SysopSeesScreen() && isatty(STDERR_FILENO))
    problemsAfterScreen_.push_back(text);
  else
    PrintProblem(text);
}

void LinuxHost::TellEndOfSession(const std::string& report) {
  if (SysopSeesScreen() || StandardErrorIsCallers()) return;
  PrintError(report + "\n");
}

bool LinuxHost::StandardErrorIsCallers() const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [](const HostLine* line) { return line->Uses(STDERR_FILENO); });
}

void LinuxHost::Bell() {
  if (SysopSeesScreen()) terminal_.Beep();
}

void LinuxHost::Finish(int exitCode, const std::string& endReason) {
  Settle(false);
  if (machine_) consoles_.Finish(*machine_, CursorHidden(), exitCode, endReason);
  for (HostLine* line : lines_)
    line->Finish(kExitFlushMs);
  Trace("door ends: exit code ", exitCode);
  if (!machine_ || !SysopSeesScreen()) return;
  Draw(true);
  terminal_.Stop(machine_->screen);
  for (const std::string& problem : problemsAfterScreen_)
    PrintProblem(problem);
}

}  // namespace host
