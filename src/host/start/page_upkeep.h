#pragma once
// SCRIVLET_HTML=PATH: the board's web page, rewritten whole after every change of the board, so
// that the board's web server serves it as the door shows the board.
#include <functional>
#include <string>

namespace host {

inline constexpr const char* kPageVariable = "SCRIVLET_HTML";

struct PageSetting {
  std::string path;   // empty: no page
  std::string error;  // the sysop's error in the variable, or ""
};

// Unset is no page; set, it must name a file in a directory the door may write in.
PageSetting ReadPageSetting();
// From now on each change of the board in the current PC rewrites the page at path (nothing
// when it is empty); a page that cannot be written is told with tell, and the door goes on.
void KeepBoardPage(const std::string& path, std::function<void(const std::string&)> tell);

}  // namespace host
