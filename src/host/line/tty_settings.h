#pragma once
// A terminal device as a caller's line: raw 8N1, the rate, the modem lines, and its settings put
// back at exit with DTR left up.
#include <termios.h>

#include <cstdint>
#include <optional>

namespace host {

class TtySettings {
 public:
  // Saves the settings and makes the device raw 8N1 with the receiver on and modem status
  // ignored for opening and reading. False when fd is not a terminal.
  bool MakeRaw(int fd);
  void SetRate(uint32_t bitsPerSecond);
  // Puts the saved settings back, with hang-up on close off so that DTR stays up.
  void Restore();

 private:
  int fd_ = -1;
  std::optional<termios> saved_;
};

// The nearest standard speed at or below the rate (50 bit/s at least).
speed_t SpeedFor(uint32_t bitsPerSecond);

// The modem lines through TIOCMGET/TIOCMBIS; a pty has none.
bool HasModemLines(int fd);
bool ModemLineSet(int fd, int line);
void SetModemLine(int fd, int line, bool on);

}  // namespace host
