/*
 * Joins the door's session to the server that consoles attach to. Session facts go out through a
 * callback, worked out when the server calls it, and key codes from consoles come in through
 * another that presses the PC's keyboard.
 */
#include "host/console/door_consoles.h"

#include "door/session.h"
#include "input/session_clock.h"

namespace console {

namespace {

// Read from the PC's clock directly: a greeting happens inside the host's wait and must not
// wait itself.
DoorFacts FactsOfTheSession(pc::Machine& machine) {
  DoorFacts facts;
  facts.node = session.nodeNumber;
  facts.callerName = session.userName;
  facts.minutesOn = MinutesUsedAt(static_cast<int32_t>(machine.MsOfDay() / 1000));
  // A session.minutesLeft of 60 with 12 minutes used is reported as 48.
  facts.minutesLeft = static_cast<int16_t>(session.minutesLeft - facts.minutesOn);
  return facts;
}

}  // namespace

void DoorConsoles::Listen() {
  if (started_ || session.userName.empty()) return;
  // Set before the start is tried, so a failure is told once and not retried at the next wait. A
  // call before the caller's name is known leaves it unset, and a later one can still start the
  // server.
  started_ = true;
  if (const std::string problem = server_.Start(session.nodeNumber); !problem.empty())
    tell_("scrivlet: " + problem + "; no console can attach to this door");
}

void DoorConsoles::Serve(pc::Machine& machine, bool cursorHidden, bool evenIfRecent,
                         const host::WaitSet* waited) {
  server_.Serve(
      machine.screen, cursorHidden, evenIfRecent,
      [&machine](uint8_t code) { machine.keyboard.Press(code); },
      [&machine] { return FactsOfTheSession(machine); }, waited);
}

bool DoorConsoles::RunShell(pc::Machine& machine, const host::ProgramCall& call) {
  return server_.RunShell(call, [&machine] { return FactsOfTheSession(machine); });
}

void DoorConsoles::Finish(const pc::Machine& machine, bool cursorHidden, int exitCode,
                          const std::string& reason) {
  server_.Finish(machine.screen, cursorHidden,
                 "The door on node " + std::to_string(session.nodeNumber) + " has ended (" +
                     reason + ") with exit code " + std::to_string(exitCode) + ".");
}

}  // namespace console
