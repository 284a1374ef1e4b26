#include "terminal/ansi_emulator.h"

#include <algorithm>

#include "pc/machine.h"

AnsiParser ansi;

// PC colour bits for the ANSI colour order black, red, green, brown, blue, magenta, cyan, grey.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ApplySgr(uint8_t& attr, int16_t code) {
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

namespace {

constexpr uint8_t kEsc = 0x1B;

pc::TextScreen& Screen() {
  return pc::Console();
}

uint16_t WithDigit(uint16_t value, uint8_t digit) {
  return static_cast<uint16_t>(value * 10 + (digit - '0'));
}

// Cursor targets are 8-bit; one outside the window leaves the cursor where it is.
void MoveTo(int column, int row) {
  Screen().GotoXY(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void MoveBy(int16_t columns, int16_t rows) {
  MoveTo(static_cast<int16_t>(Screen().WhereX() + columns),
         static_cast<int16_t>(Screen().WhereY() + rows));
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

int16_t Field(const AnsiParameters& parameters, int index) {
  return static_cast<int16_t>(parameters.values[index]);
}

// "row;column": a row alone goes to column 1. A ";" without a column digit reads as column 0,
// which lies outside every window, so nothing moves.
void CursorPosition(const AnsiParameters& parameters) {
  const int16_t row = Field(parameters, 0);
  MoveTo(parameters.count == 1 ? 1 : Field(parameters, 1), row);
}

void SelectGraphicRendition(const AnsiParameters& parameters) {
  uint8_t& attr = Screen().localAttr;
  for (int i = 0; i < parameters.count; ++i)
    ApplySgr(attr, Field(parameters, i));
}

// A completed sequence with parameters; the first field always has a digit.
void ApplyCommand(uint8_t final, const AnsiParameters& parameters) {
  const int16_t n = Field(parameters, 0);
  switch (final) {
    case 'H':
    case 'F':
      CursorPosition(parameters);
      break;
    case 'A':
      MoveBy(0, static_cast<int16_t>(-n));
      break;
    case 'B':
      MoveBy(0, n);
      break;
    case 'C':
      MoveBy(n, 0);
      break;
    case 'D':
      MoveBy(static_cast<int16_t>(-n), 0);
      break;
    case 'J':
      if (n == 2) Screen().ClrScr();
      break;
    case 'm':
      SelectGraphicRendition(parameters);
      break;
  }
}

void StartField(AnsiParameters& parameters) {
  parameters.values[parameters.count++] = 0;
}

void AddDigit(AnsiParameters& parameters, uint8_t digit) {
  uint16_t& value = parameters.values[parameters.count - 1];
  value = WithDigit(value, digit);
}

void PlainByte(uint8_t ch) {
  switch (ch) {
    case kEsc:
      ansi.length = 1;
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
    ansi.length = 2;
    return;
  }
  Screen().Write(kEsc);  // the held ESC shows as its glyph
  if (ch == kEsc) return;
  ansi.length = 0;
  Screen().Write(ch);
}

void AfterBracket(uint8_t ch) {
  if (IsDigit(ch)) {
    ansi.length = 3;
    ansi.parameters.count = 0;
    StartField(ansi.parameters);
    AddDigit(ansi.parameters, ch);
    return;
  }
  ansi.length = 0;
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

bool IsParameterByte(uint8_t ch) {
  return IsDigit(ch) || ch == ';';
}

// Inline: a colour sequence has several parameter bytes.
[[gnu::always_inline]] inline void TakeParameterByte(uint8_t ch) {
  if (ansi.length == kMaxAnsiSequence) return;  // the byte is lost
  ++ansi.length;
  if (ch == ';')
    StartField(ansi.parameters);
  else
    AddDigit(ansi.parameters, ch);
}

void InParameters(uint8_t ch) {
  if (IsParameterByte(ch)) return TakeParameterByte(ch);
  ansi.length = 0;
  ApplyCommand(ch, ansi.parameters);
}

// The stages of AnsiPutChar: no sequence begun, and after ESC [ (the parameters).
bool InPlainText() {
  return ansi.length == 0;
}
bool ReadingParameters() {
  return ansi.length > 2;
}

// Bytes shown as they are: not a control code, nor DEL, which erases.
bool IsGlyph(char ch) {
  const auto byte = static_cast<uint8_t>(ch);
  return byte >= 0x20 && byte != 0x7F;
}

// Plain text's glyphs, most of a board's output, go to the screen as a run; returns the rest.
std::string_view WriteGlyphRun(std::string_view text) {
  const auto run =
      static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), IsGlyph) - text.begin());
  if (run > 0) Screen().WriteGlyphs(text.substr(0, run));
  return text.substr(run);
}

// The parameter bytes that follow in the text, taken as InParameters takes each; returns the rest.
std::string_view TakeParameterRun(std::string_view text) {
  std::size_t taken = 0;
  for (; taken < text.size() && IsParameterByte(static_cast<uint8_t>(text[taken])); ++taken)
    TakeParameterByte(static_cast<uint8_t>(text[taken]));
  return text.substr(taken);
}

}  // namespace

std::string_view ParseLeadingNumber(std::string_view text, int16_t& value) {
  uint16_t number = 0;
  std::size_t digits = 0;
  for (; digits < text.size() && IsDigit(static_cast<uint8_t>(text[digits])); ++digits)
    number = WithDigit(number, static_cast<uint8_t>(text[digits]));
  value = static_cast<int16_t>(number);
  return text.substr(digits);
}

void AnsiPutChar(uint8_t ch) {
  // By how much of a sequence has come: none, ESC, ESC [, then parameters.
  switch (ansi.length) {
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

void AnsiPutText(std::string_view text) {
  while (!text.empty()) {
    if (InPlainText())
      text = WriteGlyphRun(text);
    else if (ReadingParameters())
      text = TakeParameterRun(text);
    if (text.empty()) return;
    AnsiPutChar(static_cast<uint8_t>(text.front()));
    text.remove_prefix(1);
  }
}
