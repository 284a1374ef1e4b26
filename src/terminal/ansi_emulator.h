#pragma once
// The local ANSI emulator: interprets the byte stream meant for the caller on the local text
// screen, one byte at a time, so that the sysop sees what the caller sees.
#include <cstdint>
#include <string>

struct AnsiParser {
  std::string sequence;  // the escape sequence collected so far; its length is the state
  int16_t savedRow = 1;
  int16_t savedCol = 1;
};

extern AnsiParser ansi;

void AnsiPutChar(uint8_t ch);
// Returns the text without its leading decimal digits and sets value to their number
// (16-bit, wrapping); no digits give 0 and the text unchanged.
std::string ParseLeadingNumber(const std::string& text, int16_t& value);
bool IsDigit(uint8_t ch);
