#pragma once
// Follows the escape sequences a caller's terminal sends for its cursor and function keys, so
// that line input can drop each one whole: ESC, then "[" with its parameter and intermediate
// bytes and one final byte, or "O" and one final byte.
#include <cstdint>

class EscapeSequenceFilter {
 public:
  // True when the byte is part of a sequence and must be dropped. A control byte inside a
  // sequence ends it and is not swallowed: a CR still ends the line.
  bool Swallows(uint8_t byte);

 private:
  enum class State { kText, kEscape, kControlSequence, kSingleShift };
  State state_ = State::kText;
};
