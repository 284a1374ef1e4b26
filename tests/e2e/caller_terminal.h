#pragma once
// The caller at a terminal on one end of a socket: what arrives is drawn by an emulator that is
// not the door's, and what the terminal answers goes back.
#include <string>

#include "support/caller_screen.h"

namespace e2e {

class CallerAtTerminal {
 public:
  struct Terminal {
    CallerScreen::Charset charset = CallerScreen::Charset::kCp437;
    // false: a terminal that keeps what it would answer to itself.
    bool answers = true;
    CallerScreen::Kind kind = CallerScreen::Kind::kAnsiBbs;
    int rows = CallerScreen::kDefaultRows;
  };

  CallerAtTerminal(int fd, const Terminal& terminal);

  bool WaitForScreen(const std::string& text, int timeoutMs = 5000);
  // Draws what came within timeoutMs; false when nothing came.
  bool Pump(int timeoutMs);
  // Every row in UTF-8, one a line.
  std::string Screen() const;
  const CallerScreen& screen() const { return screen_; }
  CallerScreen& screen() { return screen_; }
  const std::string& received() const { return received_; }

 private:
  int fd_;
  CallerScreen screen_;
  bool answers_;
  std::string received_;
};

}  // namespace e2e
