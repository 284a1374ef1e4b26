#pragma once
// A DOOR.SYS of 38 CR LF lines, the given ones (numbered from 1) filled and the others empty.
#include <map>
#include <string>

inline std::string DoorSysFile(const std::map<int, std::string>& filled) {
  std::string text;
  for (int line = 1; line <= 38; ++line) {
    auto found = filled.find(line);
    text += (found == filled.end() ? "" : found->second) + "\r\n";
  }
  return text;
}
