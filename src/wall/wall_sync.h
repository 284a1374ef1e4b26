#pragma once
// Takes the one-liners of other boards that the door has not taken yet into the post file,
// under the post file's lock, and keeps the mark of what was taken beside it: from the JAM base,
// or from the packets in the inbound directory (each removed once its messages are taken).
#include <string>
#include <vector>

#include "wall/wall_config.h"

namespace wall {

struct SyncResult {
  int added = 0;
  std::vector<std::string> problems;  // each said once
};

SyncResult SyncWall(const WallConfig& config);

}  // namespace wall
