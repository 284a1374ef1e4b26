#pragma once
// A 16550 UART as its driver sees it through eight port addresses.
#include <cstdint>
#include <deque>
#include <functional>

#include "pc/port_bus.h"
#include "pc/serial_line.h"
#include "pc/uart_registers.h"

namespace pc {

class Uart16550 : public PortDevice {
 public:
  static constexpr int kFifoSize = 16;

  // irqChanged reports the UART's interrupt output (gated by OUT2) whenever it may have changed.
  explicit Uart16550(std::function<void(bool)> irqChanged) : irqChanged_(std::move(irqChanged)) {}

  void Connect(SerialLine* line) {
    line_ = line;
    modemStatusKept_ = false;
  }
  SerialLine* line() const { return line_; }

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;
  Reader ReaderAt(uint16_t offset) override;
  Writer WriterAt(uint16_t offset) override;
  bool PolledAt(uint16_t offset) override { return IsPolled(offset); }
  // The line and modem status: what a driver reads over and over while it waits.
  static constexpr bool IsPolled(uint16_t offset) {
    return offset == uart_reg::kLineStatus || offset == uart_reg::kModemStatus;
  }

  // Whether reading the register may change the interrupt line: only the receiver's data.
  static constexpr bool ReadMayRaise(uint16_t offset) { return offset == uart_reg::kData; }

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
  bool irqRaised() const { return irqRaised_; }

  // Each register's reader and writer as the bus holds them; a call that names the register at
  // compile time reaches its work inline (PortBus::InAt, OutAt).
  template <uint16_t kOffset>
  static uint8_t ReadAt(PortDevice* device, uint16_t) {
    return static_cast<Uart16550*>(device)->ReadRegister(kOffset);
  }
  template <uint16_t kOffset>
  static void WriteAt(PortDevice* device, uint16_t, uint8_t value) {
    static_cast<Uart16550*>(device)->WriteRegister(kOffset, value);
  }
  // The registers' dispatch: only a jump, or an answer from what the chip holds. Inline, so
  // that an offset known to the compiler leaves only its own register's work.
  uint8_t ReadRegister(uint16_t offset) {
    using namespace uart_reg;
    switch (offset) {
      case kData:
        return ReadData();
      case kInterruptEnable:
        return DivisorLatchOpen() ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
      case kInterruptId:
        return InterruptId();
      case kLineControl:
        return lcr_;
      case kModemControl:
        return mcr_;
      case kLineStatus:
        if (!line_ || line_->takesNextByte())
          return ReceiverStatus() | uart_bit::kLsrThrEmpty | uart_bit::kLsrIdle;
        return AskLineStatus();
      case kModemStatus:
        if (modemStatusKept_ && modemStatusAtChange_ == line_->modemLineChanges())
          return modemStatus_;
        return AskModemStatus();
      default:
        return scratch_;
    }
  }
  void WriteRegister(uint16_t offset, uint8_t value) {
    using namespace uart_reg;
    switch (offset) {
      case kData:
        // Most writes: a byte for the line, put in its room for plain bytes or given to it.
        if (!DivisorLatchOpen() && line_) return TransmitToLine(value);
        return WriteData(value);
      case kInterruptEnable:
        return WriteInterruptEnable(value);
      case kInterruptId:
        return WriteFifoControl(value);
      case kLineControl:
        return WriteLineControl(value);
      case kModemControl:
        // The driver writes the register for every byte it sends: the same bits move no pin,
        // open no line and leave the interrupt line as it was.
        if (ModemControlUnchanged(value)) return;
        return WriteModemControl(value);
      default:
        scratch_ = value;
    }
  }

 private:
  void TransmitToLine(uint8_t value) {
    PlainByteRoom& room = line_->plainByteRoom();
    if (value >= room.below || room.next == room.end) return line_->Transmit(value);
    *room.next++ = static_cast<char>(value);
  }
  bool DivisorLatchOpen() const { return lcr_ & uart_bit::kLcrDivisorLatch; }
  int Capacity() const { return fifoEnabled() ? kFifoSize : 1; }
  int TriggerLevel() const;
  // The interrupt sources, one bit each; the chip reports the highest of those both pending
  // and enabled. Only the receiver raises any in this model.
  enum Source : uint8_t {
    kReceivedData = 0x01,
    kReceiveTimeout = 0x02,
    kTransmitEmpty = 0x04,
    kModemStatusChange = 0x08,
  };
  uint8_t PendingSources() const;
  uint8_t EnabledSources() const;
  uint8_t ActiveSources() const { return PendingSources() & EnabledSources(); }
  [[gnu::noinline]] uint8_t InterruptId() const;
  void UpdateIrq();
  // Out of line, so that the dispatch reaches them by a jump and needs no frame of its own.
  [[gnu::noinline]] uint8_t ReadData();
  uint8_t ReceiverStatus() const { return rx_.empty() ? 0 : uart_bit::kLsrDataReady; }
  // The line's answers, when what the chip holds may not be current.
  [[gnu::noinline]] uint8_t AskLineStatus();
  [[gnu::noinline]] uint8_t AskModemStatus();
  // the divisor's low byte, or a byte with no line to take it
  [[gnu::noinline]] void WriteData(uint8_t value);
  [[gnu::noinline]] void WriteInterruptEnable(uint8_t value);
  [[gnu::noinline]] void WriteFifoControl(uint8_t value);
  bool ModemControlUnchanged(uint8_t value) const { return (value & 0x1F) == steadyModemControl_; }
  [[gnu::noinline]] void WriteModemControl(uint8_t value);
  [[gnu::noinline]] void WriteLineControl(uint8_t value);

  std::function<void(bool)> irqChanged_;
  bool irqRaised_ = false;
  SerialLine* line_ = nullptr;
  std::deque<uint8_t> rx_;
  // The modem status as the line last gave it, kept while the line tells of no change.
  bool modemStatusKept_ = false;
  uint32_t modemStatusAtChange_ = 0;
  uint8_t modemStatus_ = 0;
  uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, fcr_ = 0, scratch_ = 0;
  uint16_t divisor_ = 12;
  bool lineOpened_ = false;
  // The modem control bits whose write changes nothing: those held, once DTR has opened the line
  // or while it is down; none before the write of DTR that opens it (0xFF, beyond the bits).
  uint8_t steadyModemControl_ = 0;
};

}  // namespace pc
