#pragma once
// "scrivlet --check CONFIG": the configuration, the drop file, the settings file and the post
// file read as a run reads them, and what the door understood and a run would do, told without
// opening any line or screen and without changing a file.
#include <string>
#include <vector>

namespace host {

bool AsksForCheck(const std::vector<std::string>& words);
// 0 when a run would start and take posts, 1 when it would end at once or a post would end it.
// Tells it on standard output.
int RunCheck(const std::vector<std::string>& words);

}  // namespace host
