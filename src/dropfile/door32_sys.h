#pragma once

// DOOR32.SYS, board type "DOOR32": also the descriptor the board handed the caller on.
void ReadDoor32Sys();
