#pragma once
// What the door writes to its standard output and standard error: the answers to --help,
// --check and --list, the last screen, and messages. Through C's stdio, with no C++ streams:
// those bring the whole C++ locale into the program, which every exec then relocates.
#include <string>

namespace host {

// Written out at once.
void Print(const std::string& text);
void PrintError(const std::string& text);
// "scrivlet: " and the problem, as a line on standard error.
void PrintProblem(const std::string& problem);

}  // namespace host
