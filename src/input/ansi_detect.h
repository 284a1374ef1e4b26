#pragma once
// Asking the caller's terminal whether it understands ANSI, by its answer to a cursor position
// request.
#include <cstdint>

// True at once in a local session; leaves ansiEnabled as it is.
bool DetectAnsi();
// The next byte from the caller, or -1 when none came within the seconds (counted in BIOS ticks).
// Loss of carrier ends the program.
int16_t WaitForByte(int16_t seconds);
