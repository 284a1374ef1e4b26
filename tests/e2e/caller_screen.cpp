/*
 * Draws the door's CP437 output with libvterm and reads it back as rows of UTF-8. The constructor
 * puts the emulator in UTF-8 mode, so Feed has to convert each byte from 0x80 up before writing
 * it; RowText then walks the cells of one row.
 */
#include "e2e/caller_screen.h"

#include <vterm.h>

#include "host/cp437.h"

namespace e2e {

namespace {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // From 0x800 a code takes three bytes: 0x2500 becomes E2 94 80.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

CallerScreen::CallerScreen(int columns, int rows)
    : terminal_(vterm_new(rows, columns)), columns_(columns) {
  vterm_set_utf8(terminal_, 1);
  vterm_screen_reset(vterm_obtain_screen(terminal_), 1);
}

CallerScreen::~CallerScreen() {
  vterm_free(terminal_);
}

void CallerScreen::Feed(const std::string& cp437Bytes) {
  std::string utf8;
  for (unsigned char byte : cp437Bytes)
    utf8 += byte < 0x80 ? std::string(1, static_cast<char>(byte))
                        : host::Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
  vterm_input_write(terminal_, utf8.data(), utf8.size());
}

std::string CallerScreen::RowText(int row) const {
  VTermScreen* screen = vterm_obtain_screen(terminal_);
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, {row - 1, column}, &cell);
    AppendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
  }
  // On a blank row the search gives npos, and adding 1 wraps it to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace e2e
