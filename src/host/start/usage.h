#pragma once
// "scrivlet --help" and "scrivlet --version", and an option word the program does not take.
#include <optional>
#include <string>
#include <vector>

namespace host {

// Writes the usage text for --help or the version line for --version to standard output; false
// for any other command line, which the door runs.
bool AnswersInfoRequest(const std::vector<std::string>& words);
// For a first word of two dashes that no option took: tells so with the usage on standard error
// and gives the exit code 1. nullopt for a command line that runs the door.
std::optional<int> RefuseStrayOption(const std::vector<std::string>& words);

}  // namespace host
