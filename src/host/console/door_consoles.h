#pragma once
// The host's hook for sysop consoles: the socket comes up at the first wait once the door knows
// its caller (the node number names it), consoles wait with the host's other descriptors, and
// their keys go to the PC's keyboard like the local sysop's.
#include <functional>
#include <string>

#include "host/console/console_server.h"
#include "pc/machine.h"

namespace console {

class DoorConsoles {
 public:
  // tell shows the sysop why there is no console socket.
  explicit DoorConsoles(std::function<void(const std::string&)> tell) : tell_(std::move(tell)) {}

  // Makes the socket, once the drop file has named the caller. The host calls it as it waits:
  // by then the caller's first screen is out, and a console has nothing to see before it.
  void Listen();
  void AddWaits(host::WaitSet& set) const { server_.AddWaits(set); }
  std::optional<int64_t> MsUntilDue() const { return server_.MsUntilDue(); }
  void Serve(pc::Machine& machine, bool cursorHidden, bool evenIfRecent,
             const host::WaitSet* waited);
  bool ShellAsked() const { return server_.ShellAsked(); }
  bool RunShell(pc::Machine& machine, const host::ProgramCall& call);
  // reason: why the door ended, as the end-of-session line gives it.
  void Finish(const pc::Machine& machine, bool cursorHidden, int exitCode,
              const std::string& reason);

 private:
  std::function<void(const std::string&)> tell_;
  ConsoleServer server_;
  bool started_ = false;
};

}  // namespace console
