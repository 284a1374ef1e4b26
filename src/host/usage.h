#pragma once
// "scrivlet --help" and "scrivlet --version".
#include <ostream>
#include <string>
#include <vector>

namespace host {

bool AsksForUsage(const std::vector<std::string>& words);
void WriteUsage(std::ostream& out);

}  // namespace host
