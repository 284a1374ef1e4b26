#pragma once

// TRIBBS.SYS, board type "TRIBBS".
void ReadTribbsSys();
