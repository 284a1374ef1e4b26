// Builds the host PC around the door, runs the door and turns its end into the exit code.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "door/session.h"
#include "door/session_end.h"
#include "host/console/console_commands.h"
#include "host/door_host/linux_host.h"
#include "host/door_host/session_end_report.h"
#include "host/line/host_line.h"
#include "host/start/config_check.h"
#include "host/start/host_setup.h"
#include "host/start/page_command.h"
#include "host/start/page_upkeep.h"
#include "host/start/rlogin_options.h"
#include "host/start/usage.h"
#include "host/start/wall_command.h"
#include "host/system/print.h"
#include "host/system/trace.h"
#include "input/session_clock.h"
#include "pc/machine.h"
#include "server/door_server.h"
#include "server/serve_check.h"
#include "server/serve_options.h"

namespace {

// A line for each port. Several ports on stdio all mean standard input and output; only the port
// the door opens reads it, so a port left closed takes no byte from the caller.
std::vector<std::unique_ptr<host::HostLine>> MakeLines(const host::HostSetup& setup,
                                                       const host::OpenContext& context) {
  std::vector<std::unique_ptr<host::HostLine>> lines;
  for (int number = 1; number <= 4; ++number)
    lines.push_back(std::make_unique<host::HostLine>(setup.lines[number - 1],
                                                     host::LineVariable(number), context));
  return lines;
}

// The door ends through pc::Halt; anything else escaping it is a fault, told once the terminal
// is back.
int RunDoor(std::string& fault) {
  try {
    ScrivletMain();
  } catch (const pc::ProgramEnd& end) {
    return end.exitCode;
  } catch (const std::exception& error) {
    fault = error.what();
  }
  return 1;
}

// The door's own word on why it ended goes first; then what only the host saw.
std::string EndReason(host::LinuxHost& linuxHost, int exitCode) {
  if (!sessionEnd.reason.empty()) return sessionEnd.reason;
  if (const std::string cause = linuxHost.FindEndCause(); !cause.empty()) return cause;
  if (exitCode != 0) return "file error " + std::to_string(exitCode);
  return "the board ran to its end";
}

void TellEndOfSession(host::LinuxHost& linuxHost, const std::string& reason) {
  if (!sessionEnd.begun) return;  // no session yet: the error that ended it was told
  linuxHost.TellEndOfSession(
      host::SessionEndReport({session.userName, session.nodeNumber, MinutesUsed(), reason,
                              sessionEnd.postSaved, sessionEnd.wallProblem}));
}

// The door's own command line, and the door server's settings when it runs for --rlogin.
struct DoorRun {
  std::vector<std::string> words;
  std::optional<host::RloginSettings> rlogin;
};

int RunDoorProgram(const DoorRun& run) {
  host::HostSetup setup = host::ReadHostSetup(run.words);
  if (!setup.error.empty()) {
    host::PrintProblem(setup.error);
    return setup.exitCode;
  }
  setup.lines[0].rlogin = run.rlogin;  // the door server's caller is on COM1
  if (const std::string problem = host::StartTrace(setup.trace); !problem.empty()) {
    host::PrintProblem(problem);
    return 1;
  }

  host::LinuxHost linuxHost(setup.localLogon);
  host::KeepBoardPage(setup.boardPage,
                      [&linuxHost](const std::string& text) { linuxHost.TellProblem(text); });
  pc::Machine machine(linuxHost);
  machine.dos.commandLine = run.words;
  machine.dos.readEnvironment = host::DoorEnvironment;
  const auto lines = MakeLines(setup, linuxHost.openContext());
  std::vector<host::HostLine*> hostLines;
  for (int number = 1; number <= 4; ++number) {
    machine.ConnectCom(number, lines[number - 1].get());
    hostLines.push_back(lines[number - 1].get());
  }
  linuxHost.Attach(machine, hostLines);
  host::WireComIrq(machine, setup.comIrq);

  pc::Machine::MakeCurrent(&machine);
  host::InstallWallHooks();
  std::string fault;
  const int exitCode = RunDoor(fault);
  const std::string reason = EndReason(linuxHost, exitCode);
  TellEndOfSession(linuxHost, reason);
  linuxHost.Finish(exitCode, reason);
  pc::Machine::MakeCurrent(nullptr);
  if (!fault.empty()) host::PrintProblem(fault);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (host::AnswersInfoRequest(words)) return 0;
  if (server::AsksForServeCheck(words)) return server::RunServeCheck(words);
  if (host::AsksForCheck(words)) return host::RunCheck(words);
  if (host::AsksForBoardPage(words)) return host::RunBoardPage(words);
  if (host::AsksForWallSync(words)) return host::RunWallSync(words);
  if (server::AsksForServe(words)) return server::RunDoorServer(words);
  if (const std::optional<int> consoleExit = console::RunConsoleCommand(words)) return *consoleExit;
  if (!host::AsksForRlogin(words)) {
    if (const std::optional<int> refused = host::RefuseStrayOption(words)) return *refused;
    return RunDoorProgram({words, std::nullopt});
  }
  const host::RloginOptions options = host::ParseRloginOptions(words);
  if (!options.error.empty()) {
    host::PrintProblem(options.error);
    return 1;
  }
  return RunDoorProgram({{options.configPath}, options.settings});
}
