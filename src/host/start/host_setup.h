#pragma once
// What the command line and the environment say before the door starts: the four COM lines,
// a local logon, the trace, the board's web page, and the environment the door sees.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/line/line_form.h"
#include "host/system/trace.h"
#include "pc/machine.h"

namespace host {

struct HostSetup {
  std::array<LineForm, 4> lines;
  bool localLogon = false;
  // The interrupt word of the command line: the line the caller's card is set to, 0 standard.
  int32_t comIrq = 0;
  TraceSetting trace;
  std::string boardPage;  // SCRIVLET_HTML, or empty
  // Set when the program must not start; the message is for standard error.
  std::string error;
  int exitCode = 0;
};

HostSetup ReadHostSetup(const std::vector<std::string>& words);
// Puts every COM port on the interrupt line the command line names (which port is the caller's
// comes from the drop file later); a word outside 1-15 wires nothing, the door refuses it.
void WireComIrq(pc::Machine& machine, int32_t irq);
// The environment as DOS gives it to the door, with COMSPEC the shell to drop to.
std::map<std::string, std::string> DoorEnvironment();

}  // namespace host
