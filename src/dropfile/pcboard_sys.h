#pragma once

// PCBOARD.SYS with the caller's record of USERS, board type "PCB".
void ReadPcboardSys();
