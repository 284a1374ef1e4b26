#pragma once
// "scrivlet --help" and "scrivlet --version".
#include <string>
#include <vector>

namespace host {

// Writes the usage text for --help or the version line for --version to standard output; false
// for any other command line, which the door runs.
bool AnswersInfoRequest(const std::vector<std::string>& words);

}  // namespace host
