/*
 * Interprets a byte stream as ANSI terminal output and applies it to a text screen. Bytes enter
 * one at a time through PutChar, and the length of the collected text is the whole parser state:
 * empty is plain text, one byte is a lone escape, two is escape and bracket, more means
 * parameters. Every handler therefore has to leave that text at the right length for the next
 * byte. The saved cursor position also lasts between calls.
 */
#pragma once
// The emulator as it was first written, collecting each sequence as text and parsing it when the
// final byte comes: the reference that the emulator's behaviour is compared with, byte for byte.
#include <cstdint>
#include <string>

#include "pc/text_screen.h"

class ReferenceAnsiEmulator {
 public:
  explicit ReferenceAnsiEmulator(pc::TextScreen& screen) : screen_(screen) {}

  std::string sequence;
  int16_t savedRow = 1;
  int16_t savedCol = 1;

  void PutChar(uint8_t ch) {
    switch (sequence.size()) {
      case 0:
        return PlainByte(ch);
      case 1:
        return AfterEscape(ch);
      case 2:
        return AfterBracket(ch);
      default:
        return InParameters(ch);
    }
  }

 private:
  static constexpr uint8_t kEsc = 0x1B;
  static constexpr std::size_t kMaxText = 255;

  static bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

  // Returns the text after the digits, and a value of 0 if there are none. Large numbers wrap at
  // 16 bits, so 65537 reads as 1 and 40000 becomes negative.
  static std::string ParseLeadingNumber(const std::string& text, int16_t& value) {
    uint16_t number = 0;
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(static_cast<uint8_t>(text[digits]))) {
      number = static_cast<uint16_t>(number * 10 + (text[digits] - '0'));
      ++digits;
    }
    value = static_cast<int16_t>(number);
    return text.substr(digits);
  }

  void MoveTo(int column, int row) {
    screen_.GotoXY(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  }

  void MoveBy(int16_t columns, int16_t rows) {
    MoveTo(static_cast<int16_t>(screen_.WhereX() + columns),
           static_cast<int16_t>(screen_.WhereY() + rows));
  }

  void Append(uint8_t ch) {
    // Bytes past the limit are dropped, but the sequence still ends normally at its final byte.
    if (sequence.size() < kMaxText) sequence.push_back(static_cast<char>(ch));
  }

  // The ANSI colour order has red and blue swapped against the PC's colour bits.
  static uint8_t PcColour(int ansiIndex) {
    // Bits 0 and 2 trade places and green stays: ANSI 3 becomes 6, ANSI 4 becomes 1.
    return static_cast<uint8_t>((ansiIndex & 1) << 2 | (ansiIndex & 2) | (ansiIndex & 4) >> 2);
  }

  void ApplySgr(int16_t code) {
    uint8_t& attr = screen_.localAttr;
    const int group = code / 10;
    const int index = code % 10;
    if (code == 0) attr = 7;
    if (code == 1) attr |= 0x08;
    if (code == 5) attr |= 0x80;
    // Codes such as 38 or 49 would otherwise reach PcColour with an index that is no colour. From
    // 0, the codes 1, 33, 44 turn the attribute 7 into 0x0F, 0x0E and 0x1E, since each colour
    // replaces just its own three bits.
    if (index > 7) return;
    if (group == 3) attr = static_cast<uint8_t>((attr & ~0x07) | PcColour(index));
    if (group == 4) attr = static_cast<uint8_t>((attr & ~0x70) | PcColour(index) << 4);
  }

  static bool StartsWith(const std::string& text, char ch) {
    return !text.empty() && text[0] == ch;
  }

  // "5" goes to column 1 of row 5, "5;10" to column 10, and "5;" does not move at all. Anything
  // after the second number is ignored.
  void CursorPosition(std::string rest) {
    int16_t row = 0;
    rest = ParseLeadingNumber(rest, row);
    if (!StartsWith(rest, ';')) {
      MoveTo(1, row);
      return;
    }
    rest.erase(0, 1);
    if (rest.empty() || !IsDigit(static_cast<uint8_t>(rest[0]))) return;
    int16_t column = 0;
    ParseLeadingNumber(rest, column);
    MoveTo(column, row);
  }

  void SelectGraphicRendition(std::string rest) {
    // An empty field counts as code 0, so "1;" sets bold and then resets the attribute to 7.
    for (;;) {
      int16_t code = 0;
      rest = ParseLeadingNumber(rest, code);
      ApplySgr(code);
      if (!StartsWith(rest, ';')) return;
      rest.erase(0, 1);
    }
  }

  // An explicit 0 moves by nothing, while a missing count is handled in AfterBracket as 1. Final
  // bytes without a case are swallowed.
  void ActOnParameters(const std::string& parameters, uint8_t final) {
    int16_t n = 0;
    switch (final) {
      case 'H':
      case 'F':
        return CursorPosition(parameters);
      case 'A':
        ParseLeadingNumber(parameters, n);
        return MoveBy(0, static_cast<int16_t>(-n));
      case 'B':
        ParseLeadingNumber(parameters, n);
        return MoveBy(0, n);
      case 'C':
        ParseLeadingNumber(parameters, n);
        return MoveBy(n, 0);
      case 'D':
        ParseLeadingNumber(parameters, n);
        return MoveBy(static_cast<int16_t>(-n), 0);
      case 'J':
        ParseLeadingNumber(parameters, n);
        if (n == 2) screen_.ClrScr();
        return;
      case 'm':
        return SelectGraphicRendition(parameters);
    }
  }

  void PlainByte(uint8_t ch) {
    switch (ch) {
      case kEsc:
        sequence.assign(1, static_cast<char>(kEsc));
        return;
      case 0x00:
        return;
      case 0x08:
      case 0x7F:
        if (screen_.WhereX() != 1) screen_.Write("\b \b");
        return;
      case 0x09:
        // Writes at least one space, so a tab at column 9, already a stop, runs on to 17.
        do {
          screen_.Write(' ');
        } while (screen_.WhereX() % 8 != 1);
        return;
      case 0x0C:
        return screen_.ClrScr();
      default:
        return screen_.Write(ch);
    }
  }

  void AfterEscape(uint8_t ch) {
    if (ch == '[') return Append(ch);
    screen_.Write(kEsc);
    // The first escape has been shown and the second stays pending in the sequence, so a bracket
    // can still follow it.
    if (ch == kEsc) return;
    sequence.clear();
    screen_.Write(ch);
  }

  void AfterBracket(uint8_t ch) {
    if (IsDigit(ch)) return Append(ch);
    // Without a digit the sequence is over, whether or not the letter has a case below.
    sequence.clear();
    switch (ch) {
      case 's':
        savedRow = static_cast<int16_t>(screen_.WhereY());
        savedCol = static_cast<int16_t>(screen_.WhereX());
        return;
      case 'u':
        return MoveTo(savedCol, savedRow);
      case 'K':
        return screen_.ClrEol();
      case 'H':
      case 'F':
        return MoveTo(1, 1);
      case 'A':
        return MoveBy(0, -1);
      case 'B':
        return MoveBy(0, 1);
      case 'C':
        return MoveBy(1, 0);
      case 'D':
        return MoveBy(-1, 0);
    }
  }

  void InParameters(uint8_t ch) {
    if (IsDigit(ch) || ch == ';') return Append(ch);
    // Copied before the clear, without the escape and bracket. An escape byte arriving here counts
    // as an unknown final byte and starts no new sequence.
    const std::string parameters = sequence.substr(2);
    sequence.clear();
    ActOnParameters(parameters, ch);
  }

  // Held by reference, so the screen must outlive the emulator.
  pc::TextScreen& screen_;
};
