#pragma once
// Stand-in until the file layer's DOS name resolution is merged.
#include <string>

namespace pc {

// The Linux path of a DOS name: backslashes as separators, used up to its 79th character, and a
// name that does not exist exactly matched case-insensitively within its directory.
std::string ResolveDosPath(const std::string& dosName);

}  // namespace pc
