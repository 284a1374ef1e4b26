/*
 * Handles the check of a server command line: it parses the options as the server would, prints
 * what they come to, then hands a door's argument list to the host's own check, whose result
 * becomes the exit code.
 */
#include "server/serve_check.h"

#include "host/start/config_check.h"
#include "host/system/print.h"
#include "server/serve_options.h"

namespace server {

bool AsksForServeCheck(const std::vector<std::string>& words) {
  return words.size() >= 2 && words[0] == "--check" && words[1] == "--serve";
}

int RunServeCheck(const std::vector<std::string>& words) {
  // Dropping "--check" leaves "--serve" first, as ParseServeOptions expects. AsksForServeCheck
  // must have said yes before, so that there is a word to drop.
  const ServeOptions options = ParseServeOptions({words.begin() + 1, words.end()});
  if (!options.error.empty()) {
    host::Print("Error: " + options.error + "\n");
    return 1;
  }
  host::Print("Door server: listens on " + ShownAddress(options.listen.host, options.listen.port) +
              ", nodes 1-" + std::to_string(options.nodes) + ", " +
              std::to_string(options.perAddress) + " callers per address, log to " +
              (options.logPath.empty() ? "standard error" : options.logPath) + "\n");
  std::vector<std::string> check = {"--check"};
  // Node 1 can stand for every node, since the lists differ only in that number.
  const std::vector<std::string> door = DoorArguments(options, 1);
  check.insert(check.end(), door.begin(), door.end());
  return host::RunCheck(check);
}

}  // namespace server
