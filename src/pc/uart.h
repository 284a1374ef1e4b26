#pragma once
// A 16550 UART as its driver sees it through eight port addresses.
#include <cstdint>
#include <deque>
#include <functional>

#include "pc/port_bus.h"
#include "pc/serial_line.h"

namespace pc {

namespace uart_reg {
inline constexpr uint16_t kData = 0;  // receive buffer / transmit holding; divisor low with DLAB
inline constexpr uint16_t kInterruptEnable = 1;  // divisor high with DLAB
inline constexpr uint16_t kInterruptId = 2;      // read; FIFO control on write
inline constexpr uint16_t kLineControl = 3;
inline constexpr uint16_t kModemControl = 4;
inline constexpr uint16_t kLineStatus = 5;
inline constexpr uint16_t kModemStatus = 6;
inline constexpr uint16_t kScratch = 7;
}  // namespace uart_reg

class Uart16550 : public PortDevice {
 public:
  static constexpr int kFifoSize = 16;
  static constexpr uint8_t kLcrDivisorLatch = 0x80;
  static constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut2 = 0x08;
  static constexpr uint8_t kLsrDataReady = 0x01, kLsrThrEmpty = 0x20, kLsrIdle = 0x40;
  static constexpr uint8_t kMsrCts = 0x10, kMsrDsr = 0x20, kMsrDcd = 0x80;

  // irqChanged reports the UART's interrupt output (gated by OUT2) whenever it may have changed.
  explicit Uart16550(std::function<void(bool)> irqChanged) : irqChanged_(std::move(irqChanged)) {}

  void Connect(SerialLine* line) { line_ = line; }
  SerialLine* line() const { return line_; }

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;

  // Moves bytes from the line into the receive FIFO while it has room.
  void Pump();

  // Read-only views for tests.
  uint8_t interruptEnable() const { return ier_; }
  uint8_t lineControl() const { return lcr_; }
  uint8_t modemControl() const { return mcr_; }
  uint8_t fifoControl() const { return fcr_; }
  uint16_t divisor() const { return divisor_; }
  bool fifoEnabled() const { return fcr_ & 0x01; }
  int receiveCount() const { return static_cast<int>(rx_.size()); }

 private:
  int Capacity() const { return fifoEnabled() ? kFifoSize : 1; }
  int TriggerLevel() const;
  uint8_t InterruptId() const;
  bool InterruptPending() const { return (ier_ & 0x01) && !rx_.empty(); }
  void UpdateIrq();
  void WriteModemControl(uint8_t value);
  void WriteLineControl(uint8_t value);

  std::function<void(bool)> irqChanged_;
  SerialLine* line_ = nullptr;
  std::deque<uint8_t> rx_;
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, fcr_ = 0, scratch_ = 0;
  uint16_t divisor_ = 12;
  bool lineOpened_ = false;
};

}  // namespace pc
