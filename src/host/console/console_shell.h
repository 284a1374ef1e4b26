#pragma once
// The shell for a console: on a pty of the door, its output sent to that console and the
// console's typing and size given to it. The door waits for it as for the local shell.
#include <functional>
#include <string>

#include "host/console/console_protocol.h"
#include "host/system/host_wait.h"
#include "host/system/program_runner.h"

namespace console {

struct ConsoleLink {
  int fd;
  FrameReader& reader;
  std::string& out;
  ConsoleSize size;
};

// The door's other consoles, watched with the shell: what they send is answered meanwhile.
struct OtherConsoles {
  std::function<void(host::WaitSet&)> addWaits;
  std::function<void(const host::WaitSet&)> serve;
};

struct ShellEnd {
  bool ran = false;          // false: no pty, or the program could not be started
  bool consoleGone = false;  // the console left, sent what no shell takes or stopped reading
};

// stallLimitMs: how long the console may take nothing before it is dropped and the shell hung up.
ShellEnd RunShellForConsole(const host::ProgramCall& call, ConsoleLink link,
                            const OtherConsoles& others, int stallLimitMs);

}  // namespace console
