/*
 * Picks the console command by the first word, runs it and hands back its exit code.
 */
#include "host/console/console_commands.h"

#include "host/console/console_attach.h"
#include "host/console/door_list.h"
#include "host/system/print.h"

namespace console {

std::optional<int> RunConsoleCommand(const std::vector<std::string>& words) {
  if (words.empty() || (words[0] != "--attach" && words[0] != "--list")) return std::nullopt;
  if (words[0] == "--list" && words.size() == 1) return ListDoors();
  if (words[0] == "--attach" && words.size() <= 2)
    return AttachConsole(words.size() == 2 ? std::optional<std::string>(words[1]) : std::nullopt);
  // Known commands with too many words end here, such as --list 2; they count as handled.
  host::PrintProblem("usage: scrivlet --attach [NODE|SOCKET] | --list");
  return 1;
}

}  // namespace console
