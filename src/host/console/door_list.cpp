/*
 * Prints a table of the running doors. Each live socket is opened in turn for listing, and the
 * facts its door gives fill one row. A door that cannot be opened has its problem printed instead
 * and the rest still follow; only a failed search for sockets returns 1.
 */
#include "host/console/door_list.h"

#include <cstdio>

#include "host/charset/cp437.h"
#include "host/console/console_connection.h"
#include "host/console/door_finder.h"
#include "host/console/run_directory.h"
#include "host/system/print.h"

namespace console {

namespace {

std::string Line(const DoorFacts& facts, const std::string& path) {
  char line[160];
  // The name is cut to 25 while each character is still one byte, so the cut cannot split a UTF-8
  // sequence.
  std::snprintf(line, sizeof line, "%-5d %-8d %-25s %6d %6d %-8s ", facts.node, facts.pid,
                host::Cp437ToUtf8(facts.callerName.substr(0, 25)).c_str(), facts.minutesOn,
                facts.minutesLeft, facts.consoles > 0 ? "yes" : "no");
  return line + path;
}

}  // namespace

int ListDoors() {
  const FoundSockets found = LiveDoorSockets();
  if (!found.problem.empty()) {
    host::PrintProblem(found.problem);
    return 1;
  }
  if (found.paths.empty()) {
    const std::string directory = RunDirectoryPath();
    host::Print("No door is running (no console socket in " + directory + ").\n");
    return 0;
  }
  host::Print("NODE  PID      CALLER                    ON MIN LEFT   CONSOLE  SOCKET\n");
  for (const std::string& path : found.paths) {
    ConsoleConnection door;
    if (const std::string problem = door.Open(path, Purpose::kList); !problem.empty())
      host::PrintProblem(problem);
    else
      host::Print(Line(door.facts(), path) + "\n");
  }
  return 0;
}

}  // namespace console
