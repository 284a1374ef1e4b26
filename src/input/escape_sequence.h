#pragma once
// Follows the escape sequence a caller's terminal sends for one of its cursor, function or Alt
// keys, byte by byte after the ESC: "[" with its parameter and intermediate bytes and one final
// byte (a Linux console's F1-F5 put a second "[" first), "O" and one byte, or one printable
// byte alone (an Alt key, a VT52 cursor key).
#include <cstdint>

class EscapeSequence {
 public:
  enum class Step {
    kGoesOn,  // the byte is part of the sequence, which needs more
    kEnds,    // the byte is the sequence's last
    kNoPart,  // the byte cannot continue the sequence: it ended before it
  };
  Step Take(uint8_t byte);

 private:
  enum class State { kEscape, kControlSequenceStart, kControlSequence, kLastByte };
  State state_ = State::kEscape;
};
