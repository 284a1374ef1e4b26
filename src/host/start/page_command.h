#pragma once
// "scrivlet --html CONFIG": the board's web page on standard output, made of the board's files
// in the working directory as a run reads them, with no drop file, line or screen.
#include <string>
#include <vector>

namespace host {

bool AsksForBoardPage(const std::vector<std::string>& words);
// 0 with the page written; 1, and nothing on standard output, when the files end the run.
int RunBoardPage(const std::vector<std::string>& words);

}  // namespace host
