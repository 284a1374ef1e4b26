/*
 * Fed the bytes after an ESC one at a time, this state machine tells after each whether the
 * sequence goes on, is complete or had already ended. Nothing sets state_ back, so each sequence
 * needs a fresh object.
 */
#include "input/escape_sequence.h"

namespace {

bool IsParameterOrIntermediate(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsPrintable(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

EscapeSequence::Step EscapeSequence::Take(uint8_t byte) {
  switch (state_) {
    case State::kEscape:
      if (byte == '[') state_ = State::kControlSequenceStart;
      if (byte == 'O') state_ = State::kLastByte;
      // An unchanged state means no introducer came: "A" ends the sequence, a second ESC is no
      // part of it.
      if (state_ != State::kEscape) return Step::kGoesOn;
      return IsPrintable(byte) ? Step::kEnds : Step::kNoPart;
    case State::kControlSequenceStart:
      state_ = State::kControlSequence;
      // "[" also counts as a final byte, so without this case ESC [ [ A would end early and leave
      // the "A" over.
      if (byte == '[') {
        state_ = State::kLastByte;
        return Step::kGoesOn;
      }
      [[fallthrough]];
    case State::kControlSequence:
      if (IsParameterOrIntermediate(byte)) return Step::kGoesOn;
      return IsFinal(byte) ? Step::kEnds : Step::kNoPart;
    case State::kLastByte:
      return IsPrintable(byte) ? Step::kEnds : Step::kNoPart;
  }
  return Step::kNoPart;
}
