/*
 * Picks, creates and checks the directory that holds the doors' sockets, and reads the socket
 * names in it. Checks give their result as text, where empty means fit for use. Doors and consoles
 * share one check, which differs only in whether root may use another user's directory.
 */
#include "host/console/run_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace console {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsSocket(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

int NodeOf(const std::string& name) {
  // Skips "node", and atoi stops at the dash: "node12-4711" gives 12.
  return std::atoi(name.c_str() + 4);
}

}  // namespace

bool IsSocketName(const std::string& name) {
  if (name.rfind("node", 0) != 0) return false;
  const std::size_t digitsEnd = name.find_first_not_of("0123456789", 4);
  if (digitsEnd == 4) return false;
  if (digitsEnd == std::string::npos) return true;
  // In "node1-4711" digitsEnd is 5, and digits must run from 6 to the end. "node1-" and
  // "node1.lock" are refused.
  return name[digitsEnd] == '-' && digitsEnd + 1 < name.size() &&
         name.find_first_not_of("0123456789", digitsEnd + 1) == std::string::npos;
}

std::string RunDirectoryPath() {
  // A variable that is set but empty counts as unset.
  if (const std::string own = Variable("SCRIVLET_RUN_DIR"); !own.empty()) return own;
  if (const std::string runtime = Variable("XDG_RUNTIME_DIR"); !runtime.empty())
    return runtime + "/scrivlet";
  return "/tmp/scrivlet-" + std::to_string(geteuid());
}

std::string PrepareRunDirectory(const std::string& path) {
  // A directory that exists already keeps its owner and mode, so it goes through the same check as
  // a new one.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot create the run directory " + path + ": " + std::strerror(errno);
  return CheckRunDirectory(path);
}

namespace {

std::string Check(const std::string& path, bool rootMayUseAnyUsers) {
  struct stat status {};
  // lstat does not follow a link at the path, so a link fails the directory test below even when
  // it leads to a directory.
  if (lstat(path.c_str(), &status) != 0)
    return "cannot read the run directory " + path + ": " + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return "the run directory " + path + " is no directory";
  // Root is let off the owner test only; the mode test below still applies.
  const bool ownersOnly = !(rootMayUseAnyUsers && geteuid() == 0);
  if (ownersOnly && status.st_uid != geteuid())
    return "the run directory " + path + " belongs to another user";
  // One bit for group or others is enough to refuse: 0710 fails, 0700 passes.
  if (status.st_mode & (S_IRWXG | S_IRWXO))
    return "the run directory " + path + " may be entered by other users (it must be 0700)";
  return "";
}

}  // namespace

std::string CheckRunDirectory(const std::string& path) {
  return Check(path, false);
}

std::string CheckRunDirectoryForConsoles(const std::string& path) {
  return Check(path, true);
}

std::vector<std::string> ConsoleSocketNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* directory = opendir(path.c_str());
  if (!directory) return names;
  while (const dirent* entry = readdir(directory))
    if (IsSocketName(entry->d_name) && IsSocket(path + "/" + entry->d_name))
      names.push_back(entry->d_name);
  closedir(directory);
  // Nodes compare as numbers, so node2 comes before node10; names of the same node compare as
  // text, node1 before node1-4711.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return NodeOf(a) != NodeOf(b) ? NodeOf(a) < NodeOf(b) : a < b;
  });
  return names;
}

}  // namespace console
