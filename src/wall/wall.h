#pragma once
// The wall between boards in a run of the door: read wall.cfg as the board opens, take the new
// messages, and hand each saved post over. Without wall.cfg the board is alone.
#include <string>
#include <vector>

#include "wall/wall_config.h"

namespace wall {

// The board's opening hook: ends the run with the sysop's message when wall.cfg is wrong.
void OpenWall();

// One sync for the board's event, without a caller. Each problem goes to the sysop's side; 0
// when the sync ran, 1 when wall.cfg stopped it.
int SyncForEvent();

// What --check tells of wall.cfg, line by line.
std::vector<std::string> DescribeWall(const WallConfigReading& reading);

}  // namespace wall
