#pragma once
// The command lines of the sysop's console tools: `--attach [NODE|SOCKET]` and `--list`.
#include <optional>
#include <string>
#include <vector>

namespace console {

// The exit code when the words are a console command, nullopt when they are none.
std::optional<int> RunConsoleCommand(const std::vector<std::string>& words);

}  // namespace console
