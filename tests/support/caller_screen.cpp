#include "support/caller_screen.h"

#include <vterm.h>

#include "host/cp437.h"

namespace {

constexpr char kFormFeed = '\x0C';
constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr std::string_view kHome = "\x1B[H";
// ANSI colour numbers and the PC's name the same eight colours in another order; the table is
// its own inverse.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The bytes as the emulator takes them: glyphs of the upper half as UTF-8, and the clearing
// codes of a BBS terminal spelt as the emulator knows them.
std::string ForTheEmulator(const std::string& received) {
  std::string input;
  for (const char byte : received) {
    if (byte == kFormFeed) {
      input.append(kClearScreen).append(kHome);
      continue;
    }
    if (static_cast<unsigned char>(byte) >= 0x80)
      input += host::Cp437ToUtf8(std::string(1, byte));
    else
      input.push_back(byte);
    if (input.ends_with(kClearScreen)) input.append(kHome);
  }
  return input;
}

uint8_t PcColour(const VTermColor& colour, uint8_t fallback) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
  return kAnsiToPc[colour.indexed.idx & 7];
}

uint8_t PcAttr(const VTermColor& fg, const VTermColor& bg, bool bold, bool blink) {
  const uint8_t fore = PcColour(fg, 7) | (bold ? 0x08 : 0);
  return static_cast<uint8_t>((blink ? 0x80 : 0) | PcColour(bg, 0) << 4 | fore);
}

VTermValue Pen(VTerm* terminal, VTermAttr attr) {
  VTermValue value{};
  vterm_state_get_penattr(vterm_obtain_state(terminal), attr, &value);
  return value;
}

VTermScreenCell Cell(VTerm* terminal, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(terminal), VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

VTermPos Cursor(VTerm* terminal) {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal), &position);
  return position;
}

}  // namespace

CallerScreen::CallerScreen(const std::string& received)
    : terminal_(vterm_new(kRows, kColumns), vterm_free) {
  vterm_set_utf8(terminal_.get(), 1);
  vterm_screen_reset(vterm_obtain_screen(terminal_.get()), 1);
  const std::string input = ForTheEmulator(received);
  vterm_input_write(terminal_.get(), input.data(), input.size());
}

uint8_t CallerScreen::CharAt(int column, int row) const {
  const uint32_t code = Cell(terminal_.get(), column, row).chars[0];
  return code == 0 ? ' ' : host::UnicodeToCp437(code);
}

uint8_t CallerScreen::AttrAt(int column, int row) const {
  const VTermScreenCell cell = Cell(terminal_.get(), column, row);
  return PcAttr(cell.fg, cell.bg, cell.attrs.bold, cell.attrs.blink);
}

uint8_t CallerScreen::PenAttr() const {
  VTerm* terminal = terminal_.get();
  return PcAttr(Pen(terminal, VTERM_ATTR_FOREGROUND).color,
                Pen(terminal, VTERM_ATTR_BACKGROUND).color, Pen(terminal, VTERM_ATTR_BOLD).boolean,
                Pen(terminal, VTERM_ATTR_BLINK).boolean);
}

std::string CallerScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column)
    text.push_back(static_cast<char>(CharAt(column, row)));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::optional<std::pair<int, int>> CallerScreen::Find(const std::string& text) const {
  for (int row = 1; row <= kRows; ++row) {
    const std::size_t at = RowText(row).find(text);
    if (at != std::string::npos) return std::make_pair(static_cast<int>(at) + 1, row);
  }
  return std::nullopt;
}

int CallerScreen::CursorColumn() const {
  return Cursor(terminal_.get()).col + 1;
}

int CallerScreen::CursorRow() const {
  return Cursor(terminal_.get()).row + 1;
}
