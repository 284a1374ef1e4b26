#include "host/console/door_list.h"

#include <cstdio>
#include <iostream>

#include "host/console/console_connection.h"
#include "host/console/door_finder.h"
#include "host/console/run_directory.h"
#include "host/cp437.h"

namespace console {

namespace {

std::string Line(const DoorFacts& facts, const std::string& path) {
  char line[160];
  std::snprintf(line, sizeof line, "%-5d %-8d %-25s %6d %6d %-8s ", facts.node, facts.pid,
                host::Cp437ToUtf8(facts.callerName.substr(0, 25)).c_str(), facts.minutesOn,
                facts.minutesLeft, facts.consoles > 0 ? "yes" : "no");
  return line + path;
}

}  // namespace

int ListDoors(std::ostream& out) {
  const FoundSockets found = LiveDoorSockets();
  if (!found.problem.empty()) {
    std::cerr << "scrivlet: " << found.problem << std::endl;
    return 1;
  }
  if (found.paths.empty()) {
    out << "No door is running (no console socket in " << RunDirectoryPath() << ")." << std::endl;
    return 0;
  }
  out << "NODE  PID      CALLER                    ON MIN LEFT   CONSOLE  SOCKET" << std::endl;
  for (const std::string& path : found.paths) {
    ConsoleConnection door;
    if (const std::string problem = door.Open(path, Purpose::kList); !problem.empty())
      std::cerr << "scrivlet: " << problem << std::endl;
    else
      out << Line(door.facts(), path) << std::endl;
  }
  return 0;
}

}  // namespace console
