#include "host/console/shell_screen.h"

#include <algorithm>

#include "terminal/ansi_emulator.h"

namespace console {

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr int kColumns = pc::TextScreen::kColumns;
// Longer parameters are no sequence this screen knows; the rest of it is dropped all the same.
constexpr std::size_t kMostParameterBytes = 32;

int FieldOr(const std::vector<int>& fields, std::size_t index, int otherwise) {
  return index < fields.size() && fields[index] > 0 ? fields[index] : otherwise;
}

}  // namespace

void ShellScreen::Begin(int rows) {
  screen_.Reset();
  screen_.Window(1, 1, kColumns, std::clamp(rows, 1, pc::TextScreen::kRows));
  screen_.Touch();
  state_ = State::kText;
  text_.clear();
  wrapPending_ = false;
}

void ShellScreen::Resize(int rows) {
  rows = std::clamp(rows, 1, pc::TextScreen::kRows);
  const int column = screen_.WhereX();
  int row = screen_.WhereY();
  // Fewer rows: the text scrolls up so that the cursor's row stays, as on a terminal.
  for (screen_.GotoXY(1, screen_.windowBottom()); row > rows; --row)
    screen_.Write('\n');
  screen_.Window(1, 1, kColumns, rows);
  screen_.GotoXY(column, row);
}

void ShellScreen::Take(const std::string& bytes) {
  for (const char byte : bytes)
    TakeByte(static_cast<uint8_t>(byte));
  FlushText();
}

void ShellScreen::TakeByte(uint8_t byte) {
  switch (state_) {
    case State::kText:
      if (byte >= 0x20 && byte != 0x7F)
        text_ += static_cast<char>(byte);
      else
        Control(byte);
      return;
    case State::kEscape:
      // ESC [ starts a sequence, ESC ] a command string; any other escape (intermediate bytes
      // 0x20-0x2F, then its final byte) is dropped.
      if (byte >= 0x20 && byte <= 0x2F) return;
      state_ = byte == '['   ? State::kSequence
               : byte == ']' ? State::kOperatingCommand
                             : State::kText;
      parameters_.clear();
      return;
    case State::kSequence:
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kText;
        Sequence(static_cast<char>(byte));
      } else if (parameters_.size() < kMostParameterBytes) {
        parameters_ += static_cast<char>(byte);
      }
      return;
    case State::kOperatingCommand:
      // Until BEL or ESC (the ESC of ESC \ ends it; its backslash is a pair dropped).
      if (byte == 7 || byte == kEscape) state_ = byte == kEscape ? State::kEscape : State::kText;
      return;
  }
}

void ShellScreen::Control(uint8_t byte) {
  FlushText();
  if (byte == kEscape) {
    state_ = State::kEscape;
    return;
  }
  wrapPending_ = false;
  if (byte == '\t') {
    const int next = std::min(kColumns, (screen_.WhereX() + 8) / 8 * 8 + 1);
    screen_.GotoXY(next, screen_.WhereY());
  } else if (byte == 7 || byte == 8 || byte == 10 || byte == 13) {
    screen_.Write(byte);
  }
}

void ShellScreen::FlushText() {
  if (text_.empty()) return;
  std::string glyphs;
  decoder_.Decode(text_, glyphs);
  text_.clear();
  PutGlyphs(glyphs);
}

void ShellScreen::PutGlyphs(std::string_view glyphs) {
  while (!glyphs.empty()) {
    if (wrapPending_) {
      screen_.Write('\r');
      screen_.Write('\n');
      wrapPending_ = false;
    }
    const std::size_t beforeTheLast =
        std::min(glyphs.size(), static_cast<std::size_t>(kColumns - screen_.WhereX()));
    screen_.WriteGlyphs(glyphs.substr(0, beforeTheLast));
    glyphs.remove_prefix(beforeTheLast);
    if (glyphs.empty()) return;
    // The last column: the cursor stays there until the next glyph.
    screen_.Poke(kColumns, screen_.WhereY(), std::string(1, glyphs.front()));
    glyphs.remove_prefix(1);
    wrapPending_ = true;
  }
}

std::vector<int> ShellScreen::Fields() const {
  std::vector<int> fields(1, 0);
  for (const char ch : parameters_) {
    if (ch == ';')
      fields.push_back(0);
    else if (ch >= '0' && ch <= '9')
      fields.back() = std::min(fields.back() * 10 + (ch - '0'), 9999);
  }
  return fields;
}

void ShellScreen::Sequence(char final) {
  // A private sequence (ESC [ ? ...) sets modes of terminals this screen does not have.
  if (!parameters_.empty() && (parameters_[0] < '0' || parameters_[0] > ';')) return;
  wrapPending_ = false;
  const std::vector<int> fields = Fields();
  const int count = FieldOr(fields, 0, 1);
  switch (final) {
    case 'm':
      return Colours(fields);
    case 'H':
    case 'f':
      return screen_.GotoXY(std::min(FieldOr(fields, 1, 1), kColumns),
                            std::min(FieldOr(fields, 0, 1), screen_.windowBottom()));
    case 'A':
      return MoveBy(0, -count);
    case 'B':
      return MoveBy(0, count);
    case 'C':
      return MoveBy(count, 0);
    case 'D':
      return MoveBy(-count, 0);
    case 'J':
      return Clear(fields[0]);
    case 'K':
      return ClearLine(fields[0]);
  }
}

void ShellScreen::Colours(const std::vector<int>& fields) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    // 256 colours and RGB (38;5;n, 38;2;r;g;b, and 48 so) have none of the PC's sixteen.
    if (fields[index] == 38 || fields[index] == 48) {
      index += FieldOr(fields, index + 1, 0) == 5 ? 2 : 4;
      continue;
    }
    ApplySgr(screen_.localAttr, static_cast<int16_t>(fields[index]));
  }
}

void ShellScreen::MoveBy(int columns, int rows) {
  screen_.GotoXY(std::clamp(screen_.WhereX() + columns, 1, kColumns),
                 std::clamp(screen_.WhereY() + rows, 1, screen_.windowBottom()));
}

// 0: from the cursor to the end, 1: from the start to the cursor, 2 and 3: all of it.
void ShellScreen::Clear(int which) {
  const int column = screen_.WhereX();
  const int row = screen_.WhereY();
  for (int line = 1; line <= screen_.windowBottom(); ++line) {
    const bool whole = which >= 2 || (which == 0 && line > row) || (which == 1 && line < row);
    if (whole) {
      screen_.GotoXY(1, line);
      screen_.ClrEol();
    }
  }
  screen_.GotoXY(column, row);
  if (which < 2) ClearLine(which);
}

void ShellScreen::ClearLine(int which) {
  const int column = screen_.WhereX();
  const int row = screen_.WhereY();
  if (which == 0) return screen_.ClrEol();
  screen_.Poke(1, row, std::string(which == 1 ? column : kColumns, ' '));
}

}  // namespace console
