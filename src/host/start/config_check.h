#pragma once
// "scrivlet --check CONFIG": the configuration and the drop file read as a run reads them, and
// what the door understood, told without opening any line or screen.
#include <string>
#include <vector>

namespace host {

bool AsksForCheck(const std::vector<std::string>& words);
// 0 when a run would start, 1 when it would end at once.
// Tells it on standard output.
int RunCheck(const std::vector<std::string>& words);

}  // namespace host
