#pragma once
// The local ANSI emulator: interprets the byte stream meant for the caller on the local text
// screen, one byte at a time (plain text and parameters a run at a time), so that the sysop sees
// what the caller sees.
#include <array>
#include <cstdint>
#include <string_view>

// The longest sequence kept, ESC and "[" included; bytes beyond it are lost.
inline constexpr int kMaxAnsiSequence = 255;
// Every parameter byte after the first digit may be a ";" that starts another field.
inline constexpr int kMaxAnsiFields = kMaxAnsiSequence - 2;

// The numbers of a sequence's parameter text, read as its digits arrive: one field before the
// first ";" and one after each. The numbers wrap at 16 bits, and an empty field reads as 0.
struct AnsiParameters {
  std::array<uint16_t, kMaxAnsiFields> values{};
  int count = 0;
};

struct AnsiParser {
  // Bytes of the sequence so far, ESC included (at most kMaxAnsiSequence); it is the state:
  // 0 plain text, 1 after ESC, 2 after ESC "[", 3 or more collecting parameters.
  int length = 0;
  AnsiParameters parameters;
  int16_t savedRow = 1;
  int16_t savedCol = 1;
};

extern AnsiParser ansi;

void AnsiPutChar(uint8_t ch);
// One code of a colour sequence (ESC [ ... m) applied to an attribute: 0, 1, 5, 30-37, 40-47;
// any other changes nothing.
void ApplySgr(uint8_t& attr, int16_t code);
// The same for every byte of a text, in one call: the output path's way in.
void AnsiPutText(std::string_view text);
// Returns the text without its leading decimal digits and sets value to their number
// (16-bit, wrapping); no digits give 0 and the text unchanged.
std::string_view ParseLeadingNumber(std::string_view text, int16_t& value);
// Inline: the emulator asks it for every byte of a sequence's parameters.
inline bool IsDigit(uint8_t ch) {
  return ch >= '0' && ch <= '9';
}
