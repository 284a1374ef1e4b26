#pragma once
// A short wait for the caller's next byte, counted in ticks of the PC's BIOS clock.
#include <cstdint>

// True once a byte from the caller waits in the receive ring; false when budget ticks passed
// without one, or the carrier is gone. tick is the tick count as last read.
bool AwaitCallerByte(int budget, uint16_t& tick);
