#pragma once
// What a run would make of the board's own files in the working directory, the settings file
// and the post file, read in the current PC as the board reads them.
#include <optional>
#include <string>

#include "app/settings.h"

namespace host {

struct BoardCheck {
  bool settingsFound = false;  // else the standard settings apply
  AppSettings settings;
  bool postFileFound = false;
  std::optional<int> posts;  // none: the post file does not open for reading
  bool takesPosts = true;    // false: a save would end the run with 105
};

// Ends the program as a run would (pc::ProgramEnd) where the settings file ends it.
BoardCheck ReadBoardFiles();
// What the board would show of the post file, in a few words.
std::string PostFileSummary(const BoardCheck& check);

}  // namespace host
