#pragma once
// How the session ended, kept for a host that tells the sysop where no local screen was seen.
#include <string>

struct SessionEnd {
  bool begun = false;  // the time of entry is recorded: the caller's minutes count from there
  std::string reason;  // set by the ends the door decides itself
  bool postSaved = false;
  std::string wallProblem;  // the first post or message the wall could not carry
};

extern SessionEnd sessionEnd;
