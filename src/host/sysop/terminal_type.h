#pragma once
// Whether the terminal on standard output, as TERM names it, can show the door's screen.
#include <string>

namespace host {

// Why it cannot, naming TERM; empty when it can.
std::string TerminalDrawingProblem();

}  // namespace host
