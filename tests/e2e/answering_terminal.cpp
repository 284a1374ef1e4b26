/*
 * Feed passes bytes to libvterm, which updates its screen and hands any replies to OnOutput; these
 * gather in answers_ until TakeAnswers empties it.
 */
#include "e2e/answering_terminal.h"

#include <vterm.h>

#include "host/cp437.h"

namespace e2e {

AnsweringTerminal::AnsweringTerminal(bool utf8, int rows, int columns)
    : vterm_(vterm_new(rows, columns)), columns_(columns) {
  vterm_set_utf8(vterm_, utf8 ? 1 : 0);
  // libvterm keeps this pointer for its callbacks, so the object must stay where it was built.
  vterm_output_set_callback(vterm_, OnOutput, this);
  vterm_screen_reset(vterm_obtain_screen(vterm_), 1);
}

AnsweringTerminal::~AnsweringTerminal() {
  vterm_free(vterm_);
}

void AnsweringTerminal::OnOutput(const char* bytes, std::size_t size, void* self) {
  static_cast<AnsweringTerminal*>(self)->answers_.append(bytes, size);
}

void AnsweringTerminal::Feed(const std::string& bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

std::string AnsweringTerminal::TakeAnswers() {
  std::string taken;
  taken.swap(answers_);
  return taken;
}

std::string AnsweringTerminal::Row(int row) const {
  std::string text;
  VTermScreen* screen = vterm_obtain_screen(vterm_);
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, column}, &cell);
    // A cell never written holds 0 and is shown as a blank.
    host::AppendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
  }
  // On a blank row npos + 1 wraps to 0, giving an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace e2e
