#pragma once
// Where a Linux board put the caller it names in its drop file: on the descriptor, when that is
// a connected socket (or, for a serial line, a serial device), else on standard input and
// output. An explicit SCRIVLET_COMn still wins.
#include "host/line/line_device.h"
#include "host/line/line_form.h"
#include "pc/serial_line.h"

namespace host {

// A handed-over TCP socket carries the telnet session the board negotiated: the form parses
// telnet and negotiates nothing of its own.
LineForm HandedOverForm(const LineForm& configured, const pc::LineHandover& handover,
                        const OpenContext& context);

}  // namespace host
