#pragma once
// Sending a byte, inline: the output path calls ComSendChar for every byte it sends, and the
// calls into the PC fold into its own code. The waits are out of line.
#include <cstdint>
#include <string_view>

#include "pc/machine.h"
#include "pc/port_operation.h"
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

template <class Calls>
[[gnu::always_inline]] inline bool ClearToSend(Calls& uart) {
  return !com.ctsFlowControl ||
         (uart.template In<pc::uart_reg::kModemStatus>() & pc::uart_bit::kMsrCts);
}

template <class Calls>
[[gnu::always_inline]] inline bool HeldByXoff(Calls& uart) {
  // An XOFF first: most bytes find none, and the look ends there.
  return com.xoffReceived && com.xonXoffFlowControl && !com.xoffIgnored &&
         (uart.template In<pc::uart_reg::kModemStatus>() & pc::uart_bit::kMsrDcd);
}

template <class Calls>
[[gnu::always_inline]] inline bool TransmitterEmpty(Calls& uart) {
  return uart.template In<pc::uart_reg::kLineStatus>() & pc::uart_bit::kLsrThrEmpty;
}

// The waits for CTS, XON and the transmitter on one budget; false when the byte is dropped.
bool WaitToSend();

// The hardware's runs in a byte's calls: the modem control read and write, two modem status
// reads at most, the line status read, the transmit write and the interrupt flag set.
inline constexpr int kRunsOfASend = 1 + 2 + 2 + 1 + 2 + 1;

// A byte through the UART at kBase, each register's address a constant, its calls one
// operation. Most bytes find the line ready at the first look; only the others wait, and count
// ticks.
template <uint16_t kBase>
[[gnu::always_inline]] inline void SendThrough(uint8_t ch) {
  pc::PortOperation<pc::Uart16550> uart(kBase, kRunsOfASend);
  uart.Out<pc::uart_reg::kModemControl>(uart.In<pc::uart_reg::kModemControl>() | kDtrRtsOut2);
  const bool ready = ClearToSend(uart) && !HeldByXoff(uart) && TransmitterEmpty(uart);
  if (!ready) {
    uart.Settle();
    if (!WaitToSend()) return;
  }
  uart.DisableInterrupts();
  uart.Out<pc::uart_reg::kData>(ch);
  uart.EnableInterrupts();
}

// The sending through the open port, its base one of the standard four, each register's address
// a constant: send.operator()<kBase>().
template <class Send>
[[gnu::always_inline]] inline void ThroughOpenPort(Send send) {
  if (!com.open) return;  // a drop file's port outside 1-4: nothing to send to
  switch (com.basePort) {
    case kComStandardBases[0]:
      return send.template operator()<kComStandardBases[0]>();
    case kComStandardBases[1]:
      return send.template operator()<kComStandardBases[1]>();
    case kComStandardBases[2]:
      return send.template operator()<kComStandardBases[2]>();
    case kComStandardBases[3]:
      return send.template operator()<kComStandardBases[3]>();
  }
}

}  // namespace com_send

[[gnu::always_inline]] inline void ComSendChar(uint8_t ch) {
  com_send::ThroughOpenPort([ch]<uint16_t kBase>() { com_send::SendThrough<kBase>(ch); });
}

// Each byte of text as ComSendChar sends it, with the port's base looked at once.
[[gnu::always_inline]] inline void ComSendChars(std::string_view text) {
  com_send::ThroughOpenPort([text]<uint16_t kBase>() {
    for (const char ch : text) {
      if (!com.open) return;
      com_send::SendThrough<kBase>(static_cast<uint8_t>(ch));
    }
  });
}
