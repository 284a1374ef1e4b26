#pragma once
// What a console's shell writes, shown on a text screen of the console's own as an ANSI
// terminal of the door's callers' kind shows it: text in UTF-8 as the PC's glyphs, CR, LF, BS,
// TAB and BEL, and ESC [ sequences for colours (m, as the door's emulator takes them), the
// cursor's position (H, f), its moves (A to D) and clearing (J, K). Every other sequence, and
// every other control byte, is dropped whole: nothing the shell writes reaches the console's
// terminal as itself. A glyph in the last column wraps with the next one, as terminals do.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/charset/utf8_decoder.h"
#include "pc/text_screen.h"

namespace console {

class ShellScreen {
 public:
  // A clear screen of the shell's rows.
  void Begin(int rows);
  // The shell's terminal has another number of rows.
  void Resize(int rows);
  void Take(const std::string& bytes);
  const pc::TextScreen& screen() const { return screen_; }

 private:
  enum class State { kText, kEscape, kSequence, kOperatingCommand };

  void TakeByte(uint8_t byte);
  void Control(uint8_t byte);
  void FlushText();
  void PutGlyphs(std::string_view glyphs);
  void Sequence(char final);
  std::vector<int> Fields() const;
  void Colours(const std::vector<int>& fields);
  void MoveBy(int columns, int rows);
  void Clear(int which);
  void ClearLine(int which);

  pc::TextScreen screen_;
  host::Utf8Decoder decoder_;
  State state_ = State::kText;
  std::string text_;        // text bytes not yet shown
  std::string parameters_;  // of the sequence so far
  bool wrapPending_ = false;
};

}  // namespace console
