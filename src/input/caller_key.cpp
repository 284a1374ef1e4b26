#include "input/caller_key.h"

#include "door/session.h"
#include "input/caller_wait.h"
#include "input/control_keys.h"
#include "input/escape_sequence.h"
#include "serial/com_port.h"

namespace {

// A terminal sends a key's sequence at once, so its bytes follow each other closely even on a
// slow line; an ESC that nothing follows for about a quarter of a second is a key of its own.
constexpr int kSequenceGapTicks = 5;
// Longer than any key's sequence: a caller who sends an endless one gets keys back as text.
constexpr int kLongestSequence = 32;

// The byte ComReadChar would give next, left in the ring.
uint8_t NextCallerByte() {
  return com.rxRing[com.rxHead];
}

// The bytes after an ESC that was taken; a byte that cannot continue the sequence stays in the
// ring for the next key.
void TakeRestOfSequence() {
  EscapeSequence sequence;
  uint16_t tick;
  for (int length = 1; length < kLongestSequence; ++length) {
    if (!AwaitCallerByte(kSequenceGapTicks, tick)) return;
    const EscapeSequence::Step step = sequence.Take(NextCallerByte());
    if (step == EscapeSequence::Step::kNoPart) return;
    ComReadChar();
    if (step == EscapeSequence::Step::kEnds) return;
  }
}

}  // namespace

std::optional<uint8_t> ReadCallerKey() {
  const uint8_t byte = ComReadChar();
  const bool afterCr = session.callerSentCr;
  session.callerSentCr = byte == kEnter;
  if (byte == kEscape) TakeRestOfSequence();
  if (byte != kLineFeed) return byte;
  if (afterCr) return std::nullopt;
  return kEnter;
}
