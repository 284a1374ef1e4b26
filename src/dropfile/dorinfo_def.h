#pragma once

// DORINFO1.DEF, board type "RBBS".
void ReadDorinfoDef();
