#include "terminal/ansi_emulator.h"

#include "door/session.h"
#include "pc/machine.h"

AnsiParser ansi;

namespace {

constexpr uint8_t kEsc = 0x1B;

pc::TextScreen& Screen() {
  return pc::Console();
}

// Cursor targets are 8-bit; one outside the window leaves the cursor where it is.
void MoveTo(int column, int row) {
  Screen().GotoXY(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void MoveBy(int16_t columns, int16_t rows) {
  MoveTo(static_cast<int16_t>(Screen().WhereX() + columns),
         static_cast<int16_t>(Screen().WhereY() + rows));
}

void Append(uint8_t ch) {
  if (ansi.sequence.size() < kMaxText) ansi.sequence.push_back(static_cast<char>(ch));
}

void WriteBackspaceErase() {
  if (Screen().WhereX() == 1) return;
  Screen().Write("\b \b");
}

void WriteTab() {
  do {
    Screen().Write(' ');
  } while (Screen().WhereX() % 8 != 1);
}

// PC colour bits for the ANSI colour order black, red, green, brown, blue, magenta, cyan, grey.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ApplySgr(int16_t code) {
  uint8_t& attr = Screen().localAttr;
  if (code == 0) {
    attr = 7;
  } else if (code == 1) {
    attr |= 0x08;
  } else if (code == 5) {
    attr |= 0x80;
  } else if (code >= 30 && code <= 37) {
    attr = static_cast<uint8_t>((attr & 0xF8) | kAnsiToPc[code - 30]);
  } else if (code >= 40 && code <= 47) {
    attr = static_cast<uint8_t>((attr & 0x8F) | (kAnsiToPc[code - 40] << 4));
  }
}

bool StartsWith(const std::string& text, char ch) {
  return !text.empty() && text[0] == ch;
}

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
  for (;;) {
    int16_t code = 0;
    rest = ParseLeadingNumber(rest, code);
    ApplySgr(code);
    if (!StartsWith(rest, ';')) return;
    rest.erase(0, 1);
  }
}

// A completed sequence with parameters: "the parameters and the final byte".
void ActOnParameters(const std::string& parameters, uint8_t final) {
  int16_t n = 0;
  switch (final) {
    case 'H':
    case 'F':
      CursorPosition(parameters);
      break;
    case 'A':
      ParseLeadingNumber(parameters, n);
      MoveBy(0, static_cast<int16_t>(-n));
      break;
    case 'B':
      ParseLeadingNumber(parameters, n);
      MoveBy(0, n);
      break;
    case 'C':
      ParseLeadingNumber(parameters, n);
      MoveBy(n, 0);
      break;
    case 'D':
      ParseLeadingNumber(parameters, n);
      MoveBy(static_cast<int16_t>(-n), 0);
      break;
    case 'J':
      ParseLeadingNumber(parameters, n);
      if (n == 2) Screen().ClrScr();
      break;
    case 'm':
      SelectGraphicRendition(parameters);
      break;
  }
}

void PlainByte(uint8_t ch) {
  switch (ch) {
    case kEsc:
      ansi.sequence.assign(1, static_cast<char>(kEsc));
      break;
    case 0x00:
      break;
    case 0x08:
    case 0x7F:
      WriteBackspaceErase();
      break;
    case 0x09:
      WriteTab();
      break;
    case 0x0C:
      Screen().ClrScr();
      break;
    default:
      Screen().Write(ch);
  }
}

void AfterEscape(uint8_t ch) {
  if (ch == '[') {
    Append(ch);
    return;
  }
  Screen().Write(kEsc);  // the held ESC shows as its glyph
  if (ch == kEsc) return;
  ansi.sequence.clear();
  Screen().Write(ch);
}

void AfterBracket(uint8_t ch) {
  if (IsDigit(ch)) {
    Append(ch);
    return;
  }
  ansi.sequence.clear();
  switch (ch) {
    case 's':
      ansi.savedRow = static_cast<int16_t>(Screen().WhereY());
      ansi.savedCol = static_cast<int16_t>(Screen().WhereX());
      break;
    case 'u':
      MoveTo(ansi.savedCol, ansi.savedRow);
      break;
    case 'K':
      Screen().ClrEol();
      break;
    case 'H':
    case 'F':
      MoveTo(1, 1);
      break;
    case 'A':
      MoveBy(0, -1);
      break;
    case 'B':
      MoveBy(0, 1);
      break;
    case 'C':
      MoveBy(1, 0);
      break;
    case 'D':
      MoveBy(-1, 0);
      break;
  }
}

void InParameters(uint8_t ch) {
  if (IsDigit(ch) || ch == ';') {
    Append(ch);
    return;
  }
  const std::string parameters = ansi.sequence.substr(2);
  ansi.sequence.clear();
  ActOnParameters(parameters, ch);
}

}  // namespace

bool IsDigit(uint8_t ch) {
  return ch >= '0' && ch <= '9';
}

std::string ParseLeadingNumber(const std::string& text, int16_t& value) {
  uint16_t number = 0;
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(static_cast<uint8_t>(text[digits]))) {
    number = static_cast<uint16_t>(number * 10 + (text[digits] - '0'));
    ++digits;
  }
  value = static_cast<int16_t>(number);
  return text.substr(digits);
}

void AnsiPutChar(uint8_t ch) {
  switch (ansi.sequence.size()) {
    case 0:
      PlainByte(ch);
      break;
    case 1:
      AfterEscape(ch);
      break;
    case 2:
      AfterBracket(ch);
      break;
    default:
      InParameters(ch);
  }
}
