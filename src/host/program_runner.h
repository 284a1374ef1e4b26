#pragma once
// Runs a program in the foreground and waits for it: the path itself, no shell in between.
#include <string>

namespace host {

// False when the program could not be started.
bool RunAndWait(const std::string& path);

}  // namespace host
