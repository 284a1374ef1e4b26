#pragma once
// The caller's screen: what the door sent over the line, drawn on a screen of its own by the
// door's ANSI emulator, which interprets the stream as the caller's terminal would.
#include <string>

#include "pc/machine.h"
#include "support/scripted_host.h"
#include "terminal/ansi_emulator.h"

class CallerTerminal {
 public:
  CallerTerminal() { machine_.screen.Window(1, 1, 80, 23); }

  // Feeds bytes the caller received; the door's machine is current again afterwards.
  void Feed(pc::Machine& door, const std::string& bytes) {
    const AnsiParser doorParser = ansi;
    ansi = parser_;
    pc::Machine::MakeCurrent(&machine_);
    for (unsigned char byte : bytes)
      AnsiPutChar(byte);
    pc::Machine::MakeCurrent(&door);
    parser_ = ansi;
    ansi = doorParser;
  }
  const pc::TextScreen& screen() const { return machine_.screen; }

 private:
  ScriptedHost host_;
  pc::Machine machine_{host_};
  AnsiParser parser_;
};
