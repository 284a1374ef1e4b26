#pragma once
// Services a DOS PC has not, for a door run by a Linux board: the board's hand-over of the
// caller's line, the caller a line logs on itself, the moment to learn the caller's terminal and
// the line's word that its caller has gone. Each reaches the COM port's line.
#include "pc/serial_line.h"

namespace pc {

// Before the port opens; a port outside 1-4 takes nothing.
void HandOverComLine(int number, const LineHandover& handover);
// Before the port opens: the caller the line's logon names (an RLogin connection), if any.
std::optional<LineLogon> TakeComLogon(int number);
// After the port has opened, before the first screen.
void LearnComCaller(int number);
// Whether the port's line has told that its caller is gone; false for a port outside 1-4.
bool ComCallerGone(int number);

}  // namespace pc
