#pragma once
// A sysop's console that speaks the console protocol itself, for tests that read the door's own
// screen cell for cell: it keeps the newest screen the door sent, presses keys as the BIOS gives
// them, and types into the shell that its Alt+D runs.
#include <cstdint>
#include <string>

#include "host/console/console_protocol.h"

namespace e2e {

class ProtocolConsole {
 public:
  // Connects to the door's socket, retried while the door brings it up, and attaches.
  explicit ProtocolConsole(const std::string& socketPath, int timeoutMs = 5000);
  ~ProtocolConsole();
  ProtocolConsole(const ProtocolConsole&) = delete;
  ProtocolConsole& operator=(const ProtocolConsole&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Takes what the door sent within timeoutMs; false when nothing came.
  bool Pump(int timeoutMs);
  // The newest screen: 80 x 25 cells of character and attribute, and the cursor.
  const console::ScreenUpdate& screen() const { return screen_; }
  // The characters of a screen row (1-25), without trailing blanks.
  std::string RowText(int row) const;
  // Every row, one a line.
  std::string Text() const;

  void Type(const std::string& characters);
  void PressExtended(uint8_t scanCode);
  // Once the door has begun this console's shell: types input into it and waits for its end,
  // after which the screen follows.
  bool RunShell(const std::string& input, int timeoutMs = 5000);

 private:
  void Take(const console::Frame& frame);
  bool WaitFor(console::Message type, int timeoutMs);

  int fd_ = -1;
  console::FrameReader reader_;
  console::ScreenUpdate screen_;
  bool shellBegun_ = false;
  bool shellEnded_ = false;
};

}  // namespace e2e
