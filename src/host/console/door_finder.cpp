/*
 * Lists the sockets of live doors and picks one for a console. The directory is checked, then
 * cleared of what gone doors left, then read, so their sockets are not offered. Failures come back
 * as text, and so does a choice that fits several doors.
 */
#include "host/console/door_finder.h"

#include <sys/stat.h>

#include <algorithm>

#include "host/console/run_directory.h"
#include "host/console/socket_holders.h"

namespace console {

namespace {

bool IsNodeNumber(const std::string& text) {
  // Five digits at most keep std::stoi in IsOfNode within int.
  return !text.empty() && text.size() <= 5 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsOfNode(const std::string& path, const std::string& node) {
  const std::string name = path.substr(path.rfind('/') + 1);
  // The number drops leading zeros, so "007" finds node7 and node7-4711; the dash in the prefix
  // keeps node70 out.
  const std::string plain = "node" + std::to_string(std::stoi(node));
  return name == plain || name.rfind(plain + "-", 0) == 0;
}

std::string Names(const std::vector<std::string>& paths) {
  std::string names;
  for (const std::string& path : paths)
    names += (names.empty() ? "" : ", ") + path;
  return names;
}

}  // namespace

FoundSockets LiveDoorSockets() {
  const std::string directory = RunDirectoryPath();
  struct stat status {};
  // When lstat fails, as before any door has made the directory, the result is no doors rather
  // than a problem.
  if (lstat(directory.c_str(), &status) != 0) return {};
  if (const std::string problem = CheckRunDirectoryForConsoles(directory); !problem.empty())
    return {{}, problem};
  if (!RemoveGoneDoorsSockets(directory)) return {{}, "cannot lock the run directory " + directory};
  FoundSockets found;
  for (const std::string& name : ConsoleSocketNames(directory))
    found.paths.push_back(directory + "/" + name);
  return found;
}

ChosenDoor ChooseDoor(const std::optional<std::string>& target) {
  // Anything else is taken as a socket path and returned unchecked, six digits included.
  if (target && !IsNodeNumber(*target)) return {*target, ""};
  FoundSockets found = LiveDoorSockets();
  if (!found.problem.empty()) return {"", found.problem};
  if (target)
    std::erase_if(found.paths, [&](const std::string& path) { return !IsOfNode(path, *target); });
  if (found.paths.empty())
    return {"", target ? "no door is running on node " + *target
                       : "no door is running (no console socket in " + RunDirectoryPath() + ")"};
  if (found.paths.size() > 1)
    return {"", "several doors are running; name one: " + Names(found.paths)};
  return {found.paths.front(), ""};
}

}  // namespace console
