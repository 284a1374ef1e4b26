#include "pc/port_operation.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_host.h"
#include "support/test_peer.h"

namespace pc {
namespace {

using namespace uart_reg;

constexpr uint16_t kCom1 = 0x3F8;

// The same calls made one by one, the way every call goes.
class CallByCall {
 public:
  template <uint16_t kOffset>
  uint8_t In() {
    return calls_.In<Uart16550, kOffset>(kCom1);
  }
  template <uint16_t kOffset>
  void Out(uint8_t value) {
    calls_.Out<Uart16550, kOffset>(kCom1, value);
  }
  void DisableInterrupts() { calls_.DisableInterrupts(); }
  void EnableInterrupts() { calls_.EnableInterrupts(); }

 private:
  PortCalls calls_;
};

int interruptsTaken = 0;
void CountInterrupt() {
  ++interruptsTaken;
  Machine& machine = Machine::Current();
  machine.ports.In(kCom1);  // takes the received byte, which lowers the line
  machine.ports.Out(0x20, 0x20);
}

// A PC whose COM1 has a caller, after some calls that bring its countdown to where a case needs it.
struct Pc {
  explicit Pc(int callsBefore, bool logged) {
    Machine::MakeCurrent(&machine);
    machine.ConnectCom(1, &peer);
    machine.cpu.vectors[0x0C] = CountInterrupt;
    machine.ports.Out(0x21, 0xEF);  // IRQ 4 unmasked
    if (logged) machine.ports.StartLog();
    for (int call = 0; call < callsBefore; ++call)
      PortIn(kCom1 + kScratch);
  }
  ~Pc() { Machine::MakeCurrent(nullptr); }
  ScriptedHost host;
  Machine machine{host};
  TestPeer peer;
};

// What a case's calls left, to compare the two ways.
struct After {
  int countdown, streak, interrupts;
  std::string sent;
  bool interruptFlag;
  bool operator==(const After&) const = default;
};

struct Case {
  const char* name;
  int callsBefore;    // from the PC's start: where its countdown stands
  bool receiveFirst;  // a byte waits in the receiver, so enabling its interrupt raises the line
  bool logged;
};

template <class Calls>
void SendWithInterruptEnabled(Calls& uart) {
  uart.template Out<kModemControl>(uart.template In<kModemControl>() | 0x0B);
  uart.template Out<kInterruptEnable>(0x01);
  uart.template In<kModemStatus>();
  uart.template In<kLineStatus>();
  uart.DisableInterrupts();
  uart.template Out<kData>('x');
  uart.EnableInterrupts();
  uart.template In<kLineStatus>();
}

template <class Run>
After Made(const Case& c, Run run) {
  Pc pc(c.callsBefore, c.logged);
  if (c.receiveFirst) {
    pc.machine.ports.Out(kCom1 + kModemControl, 0x0B);  // DTR opens the line
    pc.peer.Send("k");
    pc.machine.Com(1).Pump();
  }
  interruptsTaken = 0;
  run();
  return {pc.machine.CallsBeforeLook(), pc.machine.pollStreak(), interruptsTaken,
          pc.peer.TakeReceived(), pc.machine.cpu.interruptFlag};
}

class PortOperationCases : public ::testing::TestWithParam<Case> {};

// An operation's calls leave the PC as the same calls one by one do: the countdown to its next
// look, the idle streak, the interrupts taken and where, and what reached the line.
TEST_P(PortOperationCases, LeaveThePcAsTheCallsOneByOne) {
  const Case& c = GetParam();
  const After oneByOne = Made(c, [] {
    CallByCall uart;
    SendWithInterruptEnabled(uart);
  });
  const After asOne = Made(c, [] {
    PortOperation<Uart16550> uart(kCom1, 12);
    SendWithInterruptEnabled(uart);
  });
  EXPECT_EQ(asOne, oneByOne);
  EXPECT_EQ(asOne.sent, "x");
  EXPECT_EQ(asOne.interrupts, c.receiveFirst ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Countdowns, PortOperationCases,
                         ::testing::Values(Case{"LookFarAhead", 1, false, false},
                                           Case{"LookWithinTheCalls", 25, false, false},
                                           Case{"LookDueAtOnce", 0, false, false},
                                           Case{"LineRaisedByAWrite", 1, true, false},
                                           Case{"LineRaisedNearALook", 25, true, false},
                                           Case{"Logged", 1, true, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace pc
