/*
 * Plays the registers of a 16550 between a driver on the port bus and a SerialLine. Pump moves
 * bytes from the line into the receive queue, and ReadData hands them to the driver one at a time.
 * Whatever changes the queue, the enabled sources or the modem control ends in UpdateIrq, which
 * works out the interrupt line afresh and reports only its changes. No byte is taken from the line
 * until the driver has raised DTR, which opens it once.
 */
#include "pc/uart.h"

#include <utility>

namespace pc {

using namespace uart_reg;
using namespace uart_bit;

int Uart16550::TriggerLevel() const {
  static constexpr int kLevels[4] = {1, 4, 8, 14};
  // The top two bits choose the level: 0x81 >> 6 is 2, so 8 bytes. With the FIFOs off a single
  // byte is enough.
  return fifoEnabled() ? kLevels[fcr_ >> 6] : 1;
}

uint8_t Uart16550::PendingSources() const {
  if (rx_.empty()) return 0;
  // Below the trigger level the 16550 reports the character time-out instead.
  const bool timeout = fifoEnabled() && static_cast<int>(rx_.size()) < TriggerLevel();
  // At level 8, three waiting bytes report the time-out and eight report received data.
  return timeout ? kReceiveTimeout : kReceivedData;
}

uint8_t Uart16550::EnabledSources() const {
  uint8_t enabled = 0;
  // One enable bit opens both receive sources; without the time-out, a driver would not be told of
  // a last few bytes below the trigger level.
  if (ier_ & kIerReceivedData) enabled |= kReceivedData | kReceiveTimeout;
  if (ier_ & kIerTransmitEmpty) enabled |= kTransmitEmpty;
  if (ier_ & kIerModemStatus) enabled |= kModemStatusChange;
  return enabled;
}

uint8_t Uart16550::InterruptId() const {
  // Highest priority first, as the chip reports them.
  static constexpr std::pair<Source, uint8_t> kPriority[] = {{kReceivedData, kIirReceivedData},
                                                             {kReceiveTimeout, kIirReceiveTimeout},
                                                             {kTransmitEmpty, kIirTransmitEmpty},
                                                             {kModemStatusChange, kIirModemStatus}};
  // The FIFO bits go with every answer, even when nothing is pending, so a driver can tell from
  // this register that the FIFOs are on.
  const uint8_t fifoBits = fifoEnabled() ? kIirFifosOn : 0x00;
  const uint8_t active = ActiveSources();
  for (const auto& [source, id] : kPriority)
    if (active & source) return fifoBits | id;
  return fifoBits | kIirNonePending;
}

uint8_t Uart16550::Read(uint16_t offset) {
  return ReadRegister(offset);
}

void Uart16550::Write(uint16_t offset, uint8_t value) {
  WriteRegister(offset, value);
}

PortDevice::Reader Uart16550::ReaderAt(uint16_t offset) {
  // The bus compares a route's function with ReadAt of the same offset before it reaches a
  // register inline, so each entry must stand at its own offset.
  static constexpr Reader kReaders[] = {&ReadAt<0>, &ReadAt<1>, &ReadAt<2>, &ReadAt<3>,
                                        &ReadAt<4>, &ReadAt<5>, &ReadAt<6>, &ReadAt<7>};
  // The mask keeps the index inside the table; the registers repeat every eight addresses.
  return kReaders[offset & 7];
}

PortDevice::Writer Uart16550::WriterAt(uint16_t offset) {
  static constexpr Writer kWriters[] = {&WriteAt<0>, &WriteAt<1>, &WriteAt<2>, &WriteAt<3>,
                                        &WriteAt<4>, &WriteAt<5>, &WriteAt<6>, &WriteAt<7>};
  return kWriters[offset & 7];
}

uint8_t Uart16550::ReadData() {
  // While the divisor latch is open this address shows the divisor's low byte, and the receive
  // queue is left alone.
  if (DivisorLatchOpen()) return static_cast<uint8_t>(divisor_ & 0xFF);
  uint8_t byte = 0;
  if (!rx_.empty()) {
    byte = rx_.front();
    rx_.pop_front();
  }
  // Taking a byte can empty the queue or bring it below the trigger level, so the interrupt line
  // may have to fall.
  UpdateIrq();
  return byte;
}

uint8_t Uart16550::AskLineStatus() {
  return ReceiverStatus() | (line_->TransmitterReady() ? kLsrThrEmpty | kLsrIdle : 0);
}

uint8_t Uart16550::AskModemStatus() {
  if (!line_) return 0;
  uint8_t status = 0;
  if (line_->ClearToSend()) status |= kMsrCts;
  // The line has one answer for both: DSR follows the carrier.
  if (line_->Carrier()) status |= kMsrDcd | kMsrDsr;
  modemStatus_ = status;
  // The line's change count is stored beside the status, so that a later count shows whether the
  // kept answer has aged. It is kept only for a line that tells of its changes.
  modemStatusAtChange_ = line_->modemLineChanges();
  modemStatusKept_ = line_->tellsModemLineChanges();
  return status;
}

void Uart16550::WriteData(uint8_t value) {
  if (DivisorLatchOpen()) divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
}

void Uart16550::WriteInterruptEnable(uint8_t value) {
  if (DivisorLatchOpen())
    divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
  else
    ier_ = value & 0x0F;
  // Enabling a source can raise the interrupt at once for bytes that already wait.
  UpdateIrq();
}

void Uart16550::WriteFifoControl(uint8_t value) {
  // The clear bit 0x02 is not stored: it acts once, on the next line.
  fcr_ = value & 0xC9;
  if (value & 0x02) rx_.clear();
  // Where the new setting leaves less room, the newest bytes go and the oldest stay.
  while (static_cast<int>(rx_.size()) > Capacity())
    rx_.pop_back();
  UpdateIrq();
}

void Uart16550::WriteLineControl(uint8_t value) {
  // Worked out before lcr_ is overwritten. The divisor arrives in two halves, so the line hears of
  // a rate only when the latch closes: a divisor of 12 gives 9600, and 0 is skipped because it
  // cannot divide.
  const bool latchClosed = (lcr_ & kLcrDivisorLatch) && !(value & kLcrDivisorLatch);
  lcr_ = value;
  if (latchClosed && divisor_ != 0 && line_) line_->SetRate(115200u / divisor_);
}

void Uart16550::WriteModemControl(uint8_t value) {
  mcr_ = value & 0x1F;
  if (line_) {
    if ((mcr_ & kMcrDtr) && !lineOpened_) {
      // Set before the call, so that a write to this register during Open cannot open the line
      // again.
      lineOpened_ = true;
      line_->Open();
    }
    line_->SetModemControl(mcr_ & kMcrDtr, mcr_ & kMcrRts);
  }
  // The stored control has five bits and can never equal 0xFF, which stands here while DTR is up
  // but no line has been opened.
  steadyModemControl_ = lineOpened_ || !(mcr_ & kMcrDtr) ? mcr_ : 0xFF;
  UpdateIrq();
}

void Uart16550::Pump() {
  // The PC looks at its lines with a fresh clock: what the line answered before may be stale.
  modemStatusKept_ = false;
  // Until the driver has raised DTR there is no line to take bytes from.
  if (!line_ || !lineOpened_) return;
  uint8_t byte;
  bool received = false;
  // Room is checked before the line is asked, so a byte that does not fit stays with the line
  // until a later Pump.
  while (static_cast<int>(rx_.size()) < Capacity() && line_->Receive(byte)) {
    rx_.push_back(byte);
    received = true;
  }
  if (received) UpdateIrq();
}

void Uart16550::UpdateIrq() {
  // Only a change is news to the interrupt controller; the driver writes the modem control
  // register for every byte it sends.
  const bool raised = (mcr_ & kMcrOut2) && ActiveSources() != 0;
  if (raised == irqRaised_) return;
  // Stored before the report, so that a call back into the UART from there already finds the new
  // state.
  irqRaised_ = raised;
  irqChanged_(raised);
}

}  // namespace pc
