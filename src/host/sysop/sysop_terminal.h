#pragma once
// The sysop's terminal through ncurses: the PC's text screen drawn on it, its keys read as BIOS
// key codes, handed back for a shell and left at exit as DOS leaves a screen.
#include <curses.h>
#include <array>

#include <cstdint>
#include <functional>
#include <string>

#include "host/sysop/cell_style.h"
#include "host/sysop/key_translator.h"
#include "pc/text_screen.h"

namespace host {

// Draws all 80x25 cells of the PC's screen into the window (no refresh).
// Paints the PC's screen into the window; with painted (the memory as painted last), only the
// cells that differ from it.
void PaintScreen(WINDOW* window, const pc::TextScreen& screen, Palette palette,
                 const uint8_t* painted = nullptr);
// The screen as text with colour sequences, rows 1 to the last one in use, for the terminal
// after the program has ended.
std::string LastScreenText(const pc::TextScreen& screen);

class SysopTerminal {
 public:
  static constexpr int kEscapeWaitMs = 50;
  // The text rows and the first status row.
  static constexpr int kFewestRows = pc::TextScreen::kRows - 1;

  explicit SysopTerminal(std::function<void(uint8_t)> press);
  ~SysopTerminal();
  SysopTerminal(const SysopTerminal&) = delete;
  SysopTerminal& operator=(const SysopTerminal&) = delete;

  // Takes the terminal on standard input and output; false when ncurses cannot.
  bool Start();
  bool started() const { return screen_ != nullptr; }
  // Draws what changed since the last call; a new bell rings.
  void Draw(const pc::TextScreen& screen, bool cursorHidden);
  // Another screen is drawn from now on: drawn whole, its bells so far not rung.
  void Switch(const pc::TextScreen& screen);
  // The terminal has another size, learnt without reading its keys.
  void Resize(int columns, int rows);
  // A line of the host's own on the bottom row until the next change of the PC's screen.
  void ShowNotice(const std::string& text);
  // A notice kept over the PC's screen until the sysop's next key.
  void HoldNotice(const std::string& text);
  void ReadKeys();
  void Beep();
  // Around a shell: the terminal's own modes on the screen as drawn last, then ours again,
  // redrawn whole.
  void Suspend();
  void Resume();
  // Ends ncurses and leaves the door's last screen readable.
  void Stop(const pc::TextScreen& screen);

 private:
  bool TooSmall() const;
  void ShowSizeMessage();
  void PutNotice(const std::string& text);

  KeyTranslator keys_;
  SCREEN* screen_ = nullptr;
  Palette palette_ = Palette::kNone;
  uint64_t drawnVersion_ = 0;
  int drawnBells_ = 0;
  bool drawnCursorHidden_ = false;
  bool redrawAll_ = true;
  std::array<uint8_t, pc::TextScreen::kBytes> painted_{};
  bool paintedValid_ = false;
  std::string heldNotice_;
};

}  // namespace host
