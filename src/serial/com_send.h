#pragma once
// Sending a byte, inline: the output path calls ComSendChar for every byte it sends, and the
// calls into the PC fold into its own code. The waits are out of line.
#include <cstdint>

#include "pc/machine.h"
#include "pc/uart_registers.h"
#include "serial/com_state.h"

namespace com_send {

inline constexpr uint8_t kDtrRtsOut2 =
    pc::uart_bit::kMcrDtr | pc::uart_bit::kMcrRts | pc::uart_bit::kMcrOut2;

// One operation's calls to the UART at base: the machine is named once for all of them. The
// registers are offsets known here, so the PC reaches each register's work directly; where the
// base is a constant too, so is each register's address.
class UartCalls {
 public:
  explicit UartCalls(uint16_t base = com.basePort) : base_(base) {}
  template <uint16_t kRegister>
  [[gnu::always_inline]] uint8_t In() {
    return calls_.In<pc::Uart16550, kRegister>(base_);
  }
  template <uint16_t kRegister>
  [[gnu::always_inline]] void Out(uint8_t value) {
    calls_.Out<pc::Uart16550, kRegister>(base_, value);
  }
  pc::PortCalls& pc() { return calls_; }

 private:
  pc::PortCalls calls_;
  const uint16_t base_;
};

[[gnu::always_inline]] inline bool ClearToSend(UartCalls& uart) {
  return !com.ctsFlowControl || (uart.In<pc::uart_reg::kModemStatus>() & pc::uart_bit::kMsrCts);
}

[[gnu::always_inline]] inline bool HeldByXoff(UartCalls& uart) {
  return com.xonXoffFlowControl && !com.xoffIgnored && com.xoffReceived &&
         (uart.In<pc::uart_reg::kModemStatus>() & pc::uart_bit::kMsrDcd);
}

[[gnu::always_inline]] inline bool TransmitterEmpty(UartCalls& uart) {
  return uart.In<pc::uart_reg::kLineStatus>() & pc::uart_bit::kLsrThrEmpty;
}

// The waits for CTS, XON and the transmitter on one budget; false when the byte is dropped.
bool WaitToSend();

// A byte through the UART at kBase, each register's address a constant. Most bytes find the
// line ready at the first look; only the others wait, and count ticks.
template <uint16_t kBase>
[[gnu::always_inline]] inline void SendThrough(uint8_t ch) {
  UartCalls uart(kBase);
  uart.Out<pc::uart_reg::kModemControl>(uart.In<pc::uart_reg::kModemControl>() | kDtrRtsOut2);
  const bool ready = ClearToSend(uart) && !HeldByXoff(uart) && TransmitterEmpty(uart);
  if (!ready && !WaitToSend()) return;
  uart.pc().DisableInterrupts();
  uart.Out<pc::uart_reg::kData>(ch);
  uart.pc().EnableInterrupts();
}

}  // namespace com_send

[[gnu::always_inline]] inline void ComSendChar(uint8_t ch) {
  if (!com.open) return;  // a drop file's port outside 1-4: nothing to send to
  // The open port's base is one of the standard four.
  switch (com.basePort) {
    case kComStandardBases[0]:
      return com_send::SendThrough<kComStandardBases[0]>(ch);
    case kComStandardBases[1]:
      return com_send::SendThrough<kComStandardBases[1]>(ch);
    case kComStandardBases[2]:
      return com_send::SendThrough<kComStandardBases[2]>(ch);
    case kComStandardBases[3]:
      return com_send::SendThrough<kComStandardBases[3]>(ch);
  }
}
