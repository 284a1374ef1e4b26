#pragma once

// SFDOORS.DAT, board type "SF".
void ReadSfdoorsDat();
