/*
 * Recognises escape sequences byte by byte and tells whether each byte belongs to one; state_
 * lasts between calls, so a sequence may arrive in pieces.
 */
#include "input/escape_sequence.h"

#include "input/control_keys.h"

namespace {

bool IsParameterOrIntermediate(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

bool EscapeSequenceFilter::Swallows(uint8_t byte) {
  if (byte == kEscape) {
    state_ = State::kEscape;
    return true;
  }
  const State state = state_;
  // Back to text unless a case below sets otherwise: in ESC [ 5 ~ the 5 keeps the sequence open
  // and the ~ ends it.
  state_ = State::kText;
  switch (state) {
    case State::kText:
      return false;
    case State::kEscape:
      if (byte == '[') state_ = State::kControlSequence;
      if (byte == 'O') state_ = State::kSingleShift;
      return state_ != State::kText;
    case State::kControlSequence:
      if (IsParameterOrIntermediate(byte)) state_ = State::kControlSequence;
      // Any other byte breaks the sequence off and passes as text.
      return IsParameterOrIntermediate(byte) || IsFinal(byte);
    case State::kSingleShift:
      return byte >= 0x20 && byte <= 0x7E;
  }
  return false;
}
