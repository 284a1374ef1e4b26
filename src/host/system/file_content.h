#pragma once
// The whole of a small file, for the host's looks into files the door does not open itself.
#include <string>

namespace host {

// Empty when the file cannot be read.
std::string FileContent(const std::string& path);

}  // namespace host
