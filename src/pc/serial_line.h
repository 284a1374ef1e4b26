#pragma once
// What sits on the far side of a UART: a test peer, a null modem, a real line on the host.
#include <cstdint>

namespace pc {

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // The driver has raised DTR for the first time: the line is wanted now. A line that cannot be
  // opened ends the program through pc::Halt with a message of its own.
  virtual void Open() {}
  // The next byte from the far side, if one is waiting.
  virtual bool Receive(uint8_t& byte) = 0;
  virtual void Transmit(uint8_t byte) = 0;
  virtual bool TransmitterReady() { return true; }
  virtual bool Carrier() = 0;
  virtual bool ClearToSend() = 0;
  virtual void SetModemControl(bool /*dtr*/, bool /*rts*/) {}
  virtual void SetRate(uint32_t /*bitsPerSecond*/) {}
};

}  // namespace pc
