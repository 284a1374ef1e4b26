#pragma once
// Services a DOS PC has not, for a door run by a Linux board: the board's hand-over of the
// caller's line, the caller a line logs on itself, and the moment to learn the caller's terminal.
// Each reaches the COM port's line.
#include "pc/serial_line.h"

namespace pc {

// Before the port opens; a port outside 1-4 takes nothing.
void HandOverComLine(int number, const LineHandover& handover);
// Before the port opens: the caller the line's logon names (an RLogin connection), if any.
std::optional<LineLogon> TakeComLogon(int number);
// After the port has opened, before the first screen.
void LearnComCaller(int number);

}  // namespace pc
