#pragma once
// `scrivlet --check --serve [OPTIONS] CONFIG`: what the server would take, and then the check of
// the door as each of its callers would get it.
#include <string>
#include <vector>

namespace server {

bool AsksForServeCheck(const std::vector<std::string>& words);
int RunServeCheck(const std::vector<std::string>& words);

}  // namespace server
