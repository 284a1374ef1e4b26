/*
 * Sets up one serial port's UART and its interrupt line, takes received bytes by interrupt, and
 * polls when a byte cannot go out at once. Everything works on the record com: ComOpen fills in
 * the base, vector, mask and controller, and the later calls reach the UART through them.
 * ComReceiveInterrupt stores bytes at rxTail and the main line takes them at rxHead. With XON/XOFF
 * flow control on, those two bytes stay out of the ring and only change the flag that WaitToSend
 * polls. ComClose undoes the set-up and gives the old vector back.
 */
#include "serial/com_port.h"

#include <optional>

#include "pc/bios_ticks.h"
#include "pc/machine.h"
#include "pc/uart_registers.h"

ComPort com;

using com_send::UartCalls;

namespace {

using namespace pc::uart_reg;
using namespace pc::uart_bit;
using com_send::kDtrRtsOut2;

constexpr uint8_t kOut2Off = static_cast<uint8_t>(~kMcrOut2);
constexpr uint8_t kRtsOff = static_cast<uint8_t>(~kMcrRts);

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kMasterPic = 0x20;
constexpr uint16_t kSlavePic = 0xA0;

struct StandardPort {
  uint16_t basePort;
  uint16_t vector;
  uint16_t irqMask;
};
// The vector is 8 plus the interrupt number and the mask is its bit: number 4 gives 0x0C and 0x10,
// number 3 gives 0x0B and 0x08.
constexpr StandardPort kStandardPorts[4] = {{kComStandardBases[0], 0x0C, 0x10},
                                            {kComStandardBases[1], 0x0B, 0x08},
                                            {kComStandardBases[2], 0x0C, 0x10},
                                            {kComStandardBases[3], 0x0B, 0x08}};

// Wraps at the ring's end: 1022 gives 1023, and 1023 gives 0.
uint16_t NextRingIndex(uint16_t index) {
  return static_cast<uint16_t>((index + 1) % kRingSize);
}

// Counts changes of the BIOS tick word against one byte's budget, from the byte's first wait:
// a byte that need not wait never reads the clock.
class TickBudget {
 public:
  // False once the budget is spent.
  bool Wait() {
    const uint16_t tick = pc::BiosTickWord();
    if (!lastTick_) lastTick_ = tick;
    // Only a difference counts, so the wrap from 0xFFFF to 0 costs one tick like any other change.
    // The first call just notes the tick and spends nothing.
    if (tick != *lastTick_) {
      lastTick_ = tick;
      --remaining_;
    }
    return remaining_ > 0;
  }

 private:
  std::optional<uint16_t> lastTick_;
  int remaining_ = pc::kSendBudgetTicks;
};

}  // namespace

namespace com_send {

bool WaitToSend() {
  UartCalls uart;
  TickBudget budget;
  while (!ClearToSend(uart))
    if (!budget.Wait()) return false;
  // An XOFF that no XON follows would hold the node for ever; after the budget output resumes,
  // and a caller who answers every byte with an XOFF is not heard again until the next key wait.
  while (HeldByXoff(uart)) {
    // The budget is shared and stays spent: after this the byte goes out only if the transmitter
    // is empty at the first look below.
    if (!budget.Wait()) {
      com.xoffReceived = false;
      com.xoffIgnored = true;
    }
  }
  while (!TransmitterEmpty(uart)) {
    pc::NoteWaitForTransmitter(com.basePort);
    if (!budget.Wait()) return false;
  }
  return true;
}

}  // namespace com_send

// Bit 0 turns the FIFOs on and the top two bits choose the receive trigger level. A level not
// listed, such as ComClose's 0, writes 0 and turns them off.
void ComSetFifo(int16_t level) {
  uint8_t value = 0x00;
  switch (level) {
    case 1:
      value = 0x01;
      break;
    case 4:
      value = 0x41;
      break;
    case 8:
      value = 0x81;
      break;
    case 14:
      value = 0xC1;
      break;
  }
  UartCalls().Out<kInterruptId>(value);
}

void ComOpen(int16_t port, const ComOptions& options) {
  if (com.open || port < 1 || port > 4) return;
  com.ctsFlowControl = options.ctsFlowControl;
  com.xonXoffFlowControl = options.xonXoffFlowControl;
  const int16_t irq = options.irq;
  com.slavePic = irq > 7;
  com.picPort = com.slavePic ? kSlavePic : kMasterPic;
  const StandardPort& standard = kStandardPorts[port - 1];
  com.basePort = standard.basePort;
  if (irq == 0) {
    com.vector = standard.vector;
    com.irqMask = standard.irqMask;
  } else if (irq <= 7) {
    com.vector = static_cast<uint16_t>(8 + irq);
    com.irqMask = static_cast<uint16_t>(1u << irq);
  } else {
    com.vector = static_cast<uint16_t>(0x68 + irq);
    com.irqMask = static_cast<uint16_t>(1u << (irq - 8));
  }
  UartCalls uart;
  uart.In<kData>();
  uart.In<kInterruptId>();
  // The handler and an empty ring must be in place before the UART and the controller let the
  // first interrupt through.
  pc::DisableInterrupts();
  com.savedVector = pc::GetIntVec(static_cast<uint8_t>(com.vector));
  pc::SetIntVec(static_cast<uint8_t>(com.vector), ComReceiveInterrupt);
  com.rxHead = 0;
  com.rxTail = 0;
  uart.Out<kModemControl>(uart.In<kModemControl>() | kDtrRtsOut2);
  uart.Out<kInterruptEnable>(0x01);
  pc::PortOut(com.picPort + 1, pc::PortIn(com.picPort + 1) & ~com.irqMask);
  pc::EnableInterrupts();
  ComSetFifo(14);
  com.open = true;
}

// Shuts the interrupt off at the controller, the UART's enable bits and OUT2 before the old vector
// returns, so that the old handler gets none of this port's. DTR is left as it is.
void ComClose() {
  if (!com.open) return;
  com.open = false;
  ComSetFifo(0);
  UartCalls uart;
  pc::DisableInterrupts();
  pc::PortOut(com.picPort + 1, pc::PortIn(com.picPort + 1) | com.irqMask);
  uart.Out<kInterruptEnable>(0);
  uart.Out<kModemControl>(uart.In<kModemControl>() & kOut2Off);
  pc::SetIntVec(static_cast<uint8_t>(com.vector), com.savedVector);
  pc::EnableInterrupts();
  uart.Out<kModemControl>(uart.In<kModemControl>() & kRtsOff);
}

void ComSetBaud(int32_t rate) {
  if (rate == 0) return;
  const uint16_t divisor = static_cast<uint16_t>(115200 / rate);
  // Above 115200 the divisor would be 0, which no UART can run at: keep the rate as it is.
  if (divisor == 0) return;
  UartCalls uart;
  // While the divisor latch is open, the data register holds the divisor's low byte, and a receive
  // interrupt would read that as input. 300 baud gives 384, written as 0x80 and then 0x01.
  pc::DisableInterrupts();
  const uint8_t lineControl = uart.In<kLineControl>();
  uart.Out<kLineControl>(lineControl | kLcrDivisorLatch);
  uart.Out<kData>(divisor & 0xFF);
  uart.Out<kInterruptEnable>(divisor >> 8);
  uart.Out<kLineControl>(lineControl);
  pc::EnableInterrupts();
}

// Settings out of range change nothing. Parity 1 is even and 2 is odd: 7 data bits, even parity
// and 1 stop bit give 0x02 | 0x18 = 0x1A.
void ComSetLine(int16_t dataBits, int16_t parity, int16_t stopBits) {
  if (parity < 0 || parity > 2 || dataBits < 5 || dataBits > 8 || stopBits < 1 || stopBits > 2)
    return;
  uint8_t value = static_cast<uint8_t>(dataBits - 5);
  if (stopBits != 1) value |= 0x04;
  if (parity == 1) value |= 0x18;
  if (parity == 2) value |= 0x08;
  pc::DisableInterrupts();
  UartCalls().Out<kLineControl>(value);
  pc::EnableInterrupts();
}

void ComSetParams(int32_t rate, int16_t dataBits, int16_t parity, int16_t stopBits) {
  if (!com.open) return;
  ComSetBaud(rate);
  ComSetLine(dataBits, parity, stopBits);
}

bool ComCharReady() {
  return com.rxHead != com.rxTail;
}

// 255 can also be a received byte, so only ComCharReady tells an empty ring from data.
uint8_t ComReadChar() {
  if (com.rxHead == com.rxTail) return 255;
  const uint8_t byte = com.rxRing[com.rxHead];
  // Moved only after the byte is read, since this hands the slot back to the interrupt routine.
  com.rxHead = NextRingIndex(com.rxHead);
  pc::NoteInputTaken();
  return byte;
}

void ComHonourXoff() {
  com.xoffIgnored = false;
}

bool ComCarrier() {
  // A port that was never opened has no line behind it: no carrier.
  if (!com.open) return false;
  return UartCalls().In<kModemStatus>() & kMsrDcd;
}

void ComReceiveInterrupt() {
  UartCalls uart;
  // The mask leaves out bit 3, so a receive timeout (0x0C) also passes as 0x04, and bytes below
  // the trigger level are fetched too.
  if ((uart.In<kInterruptId>() & kIirSourceMask) == kIirReceivedData) {
    do {
      const uint8_t byte = uart.In<kData>();
      if (com.xonXoffFlowControl && byte == kXoff) {
        com.xoffReceived = true;
      } else if (com.xonXoffFlowControl && byte == kXon) {
        com.xoffReceived = false;
      } else {
        // An ordinary byte lifts an XOFF just as an XON does.
        com.xoffReceived = false;
        const uint16_t next = NextRingIndex(com.rxTail);
        // A full ring (1023 unread) drops the byte: equal indices must keep meaning empty.
        if (next != com.rxHead) {
          com.rxRing[com.rxTail] = byte;
          com.rxTail = next;
        }
      }
    } while (uart.In<kLineStatus>() & kLsrDataReady);
  }
  // Sent whatever the source was: without it the controller would hold back further interrupts of
  // this line. A slave's interrupt also passes through the master, so both need one.
  if (com.slavePic) uart.pc().Out(kSlavePic, kEndOfInterrupt);
  uart.pc().Out(kMasterPic, kEndOfInterrupt);
}
