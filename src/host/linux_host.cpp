#include "host/linux_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "host/cp437.h"
#include "host/program_runner.h"
#include "host/signals.h"

namespace host {

namespace {

constexpr uint16_t kCursorOff = 0x2000;
constexpr int64_t kLongestWaitMs = 1000;

bool TerminalOnStandardInputAndOutput() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

dev_t TerminalDevice() {
  struct stat status {};
  return fstat(STDOUT_FILENO, &status) == 0 ? status.st_rdev : 0;
}

std::string WithoutBells(const std::string& line) {
  std::string text = line;
  text.erase(std::remove(text.begin(), text.end(), '\a'), text.end());
  return text;
}

}  // namespace

std::optional<TerminalOwner> DecideTerminalOwner(const HostLine* openedLine, bool doorWaits) {
  if (openedLine)
    return openedLine->awaitingTerminal() && openedLine->rateSet() ? TerminalOwner::kCaller
                                                                   : TerminalOwner::kSysop;
  // The door waits without a port: a local session.
  if (doorWaits) return TerminalOwner::kSysop;
  return std::nullopt;
}

LinuxHost::LinuxHost(bool localLogon)
    : terminal_([this](uint8_t code) { machine_->keyboard.Press(code); }),
      consoles_([this](const std::string& text) { SysopMessage(text); }) {
  context_.terminalPresent = TerminalOnStandardInputAndOutput();
  context_.terminalDevice = context_.terminalPresent ? TerminalDevice() : 0;
  context_.tellSysop = [this](const std::string& text) { TellSysop(text); };
  context_.sysopEnds = [this] { return SysopEndsWait(); };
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
    if (owner_ == TerminalOwner::kSysop) TakeSysopTerminal();
  }
  // Any other line on the terminal has no use: the sysop or the first line has it.
  for (HostLine* line : lines_)
    if (line->awaitingTerminal()) line->LeaveTerminal();
}

void LinuxHost::TakeSysopTerminal() {
  if (terminal_.Start())
    context_.sysopKeysFd = STDIN_FILENO;
  else
    owner_ = TerminalOwner::kNone;
}

bool LinuxHost::SysopEndsWait() {
  terminal_.ReadKeys();
  // No caller is there to type for: keys other than F9 are dropped.
  bool quit = false;
  pc::Keyboard& keyboard = machine_->keyboard;
  while (keyboard.HasKey())
    if (keyboard.Take() == 0 && keyboard.HasKey()) quit |= keyboard.Take() == pc::scan::kF9;
  return quit;
}

bool LinuxHost::SysopSeesScreen() const {
  return owner_ == TerminalOwner::kSysop && terminal_.started() && !terminalGone_;
}

void LinuxHost::AnswerSignals() {
  TakeWakeUps();
  if (TakeHangup())
    for (HostLine* line : lines_)
      line->Hangup();
  // During the exit procedure the program is ending already.
  if (TakeTerminateRequest() && !machine_->exiting) pc::Halt(0);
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
  return machine_->dos.cursorShape & kCursorOff;
}

void LinuxHost::ServeConsoles(bool evenIfRecent) {
  consoles_.Serve(*machine_, CursorHidden(), evenIfRecent);
}

void LinuxHost::PollInput() {
  Settle(false);
  AnswerSignals();
  FlushLines();
  for (HostLine* line : lines_)
    line->CheckHangup();
  ServeConsoles(false);
  if (!SysopSeesScreen()) return;
  terminal_.ReadKeys();
  Draw(false);
}

bool LinuxHost::WaitFor(std::vector<pollfd>& fds, int timeoutMs) {
  fds.push_back({SignalWakeFd(), POLLIN, 0});
  const int ready = poll(fds.data(), fds.size(), timeoutMs);
  return ready > 0 && fds.back().revents != 0;
}

void LinuxHost::Idle(int64_t untilMs) {
  Settle(true);
  AnswerSignals();
  FlushLines();
  Draw(true);
  ServeConsoles(true);
  std::vector<pollfd> fds;
  if (SysopSeesScreen()) fds.push_back({STDIN_FILENO, POLLIN, 0});
  for (const HostLine* line : lines_)
    line->AddWaits(fds);
  consoles_.AddWaits(fds);
  WaitFor(fds, static_cast<int>(std::clamp<int64_t>(untilMs - NowMs(), 0, kLongestWaitMs)));
  AnswerSignals();
  ServeConsoles(true);
  if (!SysopSeesScreen()) return;
  // A terminal that hung up has nothing more to read; watching it would only spin.
  if (fds.front().revents & (POLLHUP | POLLERR | POLLNVAL)) terminalGone_ = true;
  terminal_.ReadKeys();
}

void LinuxHost::Pause(int milliseconds) {
  Settle(true);
  FlushLines();
  Draw(true);
  const int64_t until = NowMs() + milliseconds;
  // A signal cuts the pause short; the next wait answers it.
  for (int64_t now = NowMs(); now < until; now = NowMs()) {
    std::vector<pollfd> fds;
    for (const HostLine* line : lines_)
      line->AddWaits(fds);
    fds.erase(std::remove_if(fds.begin(), fds.end(),
                             [](const pollfd& fd) { return fd.events != POLLOUT; }),
              fds.end());
    consoles_.AddWaits(fds);
    if (WaitFor(fds, static_cast<int>(until - now))) return;
    FlushLines();
    ServeConsoles(true);
  }
}

bool LinuxHost::RunProgram(const std::string& path, const std::string& /*arguments*/) {
  Settle(true);
  // Alt+D came from a console: the shell is that console's.
  if (consoles_.ShellAsked()) {
    FlushLines();
    ServeConsoles(true);
    return consoles_.RunShell(path);
  }
  if (!SysopSeesScreen()) return false;
  FlushLines();
  Draw(true);
  terminal_.Suspend();
  const bool ran = RunAndWait(path);
  terminal_.Resume();
  Draw(true);
  return ran;
}

void LinuxHost::SysopMessage(const std::string& line) {
  if (SysopSeesScreen() || StandardErrorIsCallers()) return;
  std::cerr << Cp437ToUtf8(WithoutBells(line)) << std::endl;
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
    std::cerr << text << std::endl;
  }
}

bool LinuxHost::StandardErrorIsCallers() const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [](const HostLine* line) { return line->Uses(STDERR_FILENO); });
}

void LinuxHost::Bell() {
  if (SysopSeesScreen()) terminal_.Beep();
}

void LinuxHost::Finish(int exitCode) {
  Settle(false);
  if (machine_) consoles_.Finish(*machine_, CursorHidden(), exitCode);
  for (HostLine* line : lines_)
    line->Finish(kExitFlushMs);
  if (!machine_ || !SysopSeesScreen()) return;
  Draw(true);
  terminal_.Stop(machine_->screen);
}

}  // namespace host
