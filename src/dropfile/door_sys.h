#pragma once

// DOOR.SYS, board type "GAP".
void ReadDoorSys();
