/*
 * Drives the door's serial port calls against a modelled PC and checks them from three sides: the
 * exact order of port accesses, the state left in the UART, interrupt controllers and com, and
 * what reaches the caller's end of the line. Received bytes go from a peer through the UART and
 * the receive interrupt into a ring, which the tests empty with ComReadChar. Sent bytes go
 * straight to the peer, after waits that are measured on the scripted host's clock. Most tests
 * open the port first and start the log only afterwards, so that the log holds just the call being
 * checked. Events that must happen during a blocking send are scheduled with host.After before it.
 */
#include "serial/com_port.h"

#include <gtest/gtest.h>

#include "door/session.h"
#include "input/key_input.h"
#include "support/door_test.h"

namespace {

using pc::PortAccess;

PortAccess In(uint16_t port, uint8_t value) {
  return {PortAccess::Kind::kIn, port, value};
}
PortAccess Out(uint16_t port, uint8_t value) {
  return {PortAccess::Kind::kOut, port, value};
}
// Changes of the interrupt flag are logged among the port accesses, so an expected log also shows
// which accesses lie between a kCli and a kSti.
const PortAccess kCli{PortAccess::Kind::kCli};
const PortAccess kSti{PortAccess::Kind::kSti};

class ComPortTest : public DoorTest {
 protected:
  // Lets the modelled hardware deliver what the peers have sent, as a waiting door would.
  void Deliver() {
    // The full-ring test needs 1023 bytes stored by a single call, so these 200 rounds must move
    // more than five bytes each on average.
    for (int round = 0; round < 200; ++round) {
      for (int number = 1; number <= 4; ++number)
        machine.Com(number).Pump();
      machine.RunHardwareBetweenCalls();
    }
  }
  std::string DrainRing() {
    // The loop asks ComCharReady first because ComReadChar answers 255 on an empty ring, which
    // looks the same as a received byte of 255.
    std::string bytes;
    while (ComCharReady())
      bytes.push_back(static_cast<char>(ComReadChar()));
    return bytes;
  }
  // A byte's budget: 2160 BIOS ticks of 65,536 / 1,193,180 seconds, about 119 seconds.
  static constexpr int64_t kSendBudgetMs = 118'639;
};

// COM2 uses IRQ 3, so opening it clears bit 3 of the first controller's mask, 0xB8 to 0xB0, and
// hooks vector 8 + 3 = 0x0B. Modem control, interrupt enable and the mask change with interrupts
// off; the FIFO control follows once they are on again.
TEST_F(ComPortTest, OpenStandardComTwoProgramsUartAndFirstController) {
  machine.ports.StartLog();
  ComOpen(2);
  EXPECT_EQ(machine.ports.TakeLog(),
            (std::vector<PortAccess>{In(0x2F8, 0), In(0x2FA, 0x01), kCli, In(0x2FC, 0),
                                     Out(0x2FC, 0x0B), Out(0x2F9, 0x01), In(0x21, 0xB8),
                                     Out(0x21, 0xB0), kSti, Out(0x2FA, 0xC1)}));
  EXPECT_TRUE(com.open);
  EXPECT_EQ(machine.cpu.vectors[0x0B], ComReceiveInterrupt);
  EXPECT_EQ(machine.pics.slave.mask(), 0xFF);
  EXPECT_TRUE(machine.cpu.interruptFlag);
}

// An irq of 0 asks for the port's standard line. Lines of the first controller use vector 8 + irq,
// so IRQ 5 gives 0x0D; those of the second use 0x70 + irq - 8, so IRQ 10 gives 0x72. Opening
// clears the line's own mask bit: for IRQ 10 that is bit 2, turning 0xFF into 0xFB.
struct IrqCase {
  int16_t port;
  int16_t irq;
  uint16_t base;
  uint8_t vector;
  uint16_t maskPort;
  uint8_t maskBefore;
  uint8_t maskAfter;
  std::vector<PortAccess> endOfInterrupt;
};
void PrintTo(const IrqCase& c, std::ostream* os) {
  *os << "COM" << c.port << " on IRQ " << c.irq;
}

class ComIrqTest : public ComPortTest, public ::testing::WithParamInterface<IrqCase> {};

TEST_P(ComIrqTest, OpensOnItsLineAndEndsEachInterruptInOrder) {
  const IrqCase& c = GetParam();
  // The modelled port must raise the same line that the door is told to open, or its interrupts
  // would arrive at another vector.
  if (c.irq != 0) machine.WireComIrq(c.port, c.irq);
  const pc::InterruptHandler before = machine.cpu.vectors[c.vector];
  ComOpen(c.port, {.irq = c.irq});
  EXPECT_EQ(com.basePort, c.base);
  EXPECT_EQ(machine.cpu.vectors[c.vector], ComReceiveInterrupt);
  EXPECT_EQ(com.savedVector, before);
  const pc::Pic8259& pic = c.maskPort == 0x21 ? machine.pics.master : machine.pics.slave;
  EXPECT_EQ(pic.mask(), c.maskAfter);
  // The second controller reaches the processor through input 2 of the first. Bit 2 of 0xB8 is
  // already clear, so opening IRQ 10 has no need to change the first mask.
  if (c.maskPort == 0xA1) {
    EXPECT_EQ(machine.pics.master.mask(), 0xB8) << "cascade input untouched";
  }

  peers[c.port - 1].Send("hi");
  machine.ports.StartLog();
  Deliver();
  std::vector<PortAccess> log = machine.ports.TakeLog();
  // Only the end of the log is compared, since the reads before it depend on how the bytes were
  // delivered. For IRQ 10 the second controller gets its end of interrupt before the first.
  std::vector<PortAccess> tail(log.end() - static_cast<long>(c.endOfInterrupt.size()), log.end());
  EXPECT_EQ(tail, c.endOfInterrupt);
  EXPECT_EQ(DrainRing(), "hi");

  ComClose();
  EXPECT_EQ(machine.cpu.vectors[c.vector], before);
  EXPECT_EQ(pic.mask(), c.maskBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ComIrqTest,
    ::testing::Values(
        IrqCase{2, 0, 0x2F8, 0x0B, 0x21, 0xB8, 0xB0, {Out(0x20, 0x20)}},
        IrqCase{4, 0, 0x2E8, 0x0B, 0x21, 0xB8, 0xB0, {Out(0x20, 0x20)}},
        IrqCase{1, 5, 0x3F8, 0x0D, 0x21, 0xB8, 0x98, {Out(0x20, 0x20)}},
        IrqCase{3, 10, 0x3E8, 0x72, 0xA1, 0xFF, 0xFB, {Out(0xA0, 0x20), Out(0x20, 0x20)}}),
    [](const ::testing::TestParamInfo<IrqCase>& info) {
      return "Com" + std::to_string(info.param.port) + "Irq" + std::to_string(info.param.irq);
    });

// The levels 1, 4, 8 and 14 are the ones a 16550 can encode; the others tried here write 0x00,
// which leaves the FIFOs off.
TEST_F(ComPortTest, FifoLevelsGiveTheirControlValues) {
  ComOpen(1);
  for (auto [level, value] : std::vector<std::pair<int16_t, uint8_t>>{
           {1, 0x01}, {4, 0x41}, {8, 0x81}, {14, 0xC1}, {0, 0x00}, {2, 0x00}, {16, 0x00}}) {
    machine.ports.StartLog();
    ComSetFifo(level);
    EXPECT_EQ(machine.ports.TakeLog(), (std::vector<PortAccess>{Out(0x3FA, value)})) << level;
    EXPECT_EQ(machine.Com(1).fifoControl(), value) << level;
  }
}

// The line is masked (bit 4, 0xA8 to 0xB8), the UART's interrupts are disabled and OUT2 is dropped
// (0x0B to 0x03) in one stretch with interrupts off. RTS falls in a separate step after it, 0x03
// to 0x01, which leaves DTR up.
TEST_F(ComPortTest, CloseMasksAndRestoresWithInterruptsOff) {
  ComOpen(1);
  machine.ports.StartLog();
  ComClose();
  EXPECT_EQ(machine.ports.TakeLog(),
            (std::vector<PortAccess>{Out(0x3FA, 0x00), kCli, In(0x21, 0xA8), Out(0x21, 0xB8),
                                     Out(0x3F9, 0x00), In(0x3FC, 0x0B), Out(0x3FC, 0x03), kSti,
                                     In(0x3FC, 0x03), Out(0x3FC, 0x01)}));
}

// The send raises the modem lines, then reads modem status for CTS (0x10 in 0xB0) and line status
// for an empty transmitter (0x20 in 0x60). Only the data write itself is made with interrupts off.
TEST_F(ComPortTest, SendWritesTheByteWithInterruptsOff) {
  ComOpen(1);
  machine.ports.StartLog();
  ComSendChar('x');
  EXPECT_EQ(machine.ports.TakeLog(),
            (std::vector<PortAccess>{In(0x3FC, 0x0B), Out(0x3FC, 0x0B), In(0x3FE, 0xB0),
                                     In(0x3FD, 0x60), kCli, Out(0x3F8, 'x'), kSti}));
}

TEST_F(ComPortTest, PortsOutsideOneToFourChangeNothing) {
  for (int16_t port : {0, 5, -16}) {
    machine.ports.StartLog();
    ComOpen(port);
    ComSetParams(2400, 8, 0, 1);
    ComClose();
    EXPECT_TRUE(machine.ports.TakeLog().empty()) << port;
    EXPECT_FALSE(com.open);
  }
}

// Until ComOpen raises DTR, the four bytes stay queued at the peer, so nothing sent before the
// open is lost.
TEST_F(ComPortTest, APortNeverOpenedTakesNoBytesFromItsLine) {
  peer().Send("kept");
  Deliver();
  EXPECT_EQ(peer().toDoor.size(), 4u);
  ComOpen(1);
  Deliver();
  EXPECT_EQ(DrainRing(), "kept");
}

TEST_F(ComPortTest, ClosedPortSendsNothingAndHasNoCarrier) {
  machine.ports.StartLog();
  ComSendChar('x');
  EXPECT_FALSE(ComCarrier());
  EXPECT_TRUE(machine.ports.TakeLog().empty());
  EXPECT_EQ(peer().received, "");
}

// If the second open saved the vector again, it would save ComReceiveInterrupt itself, and a close
// would then put the door's own handler back instead of the earlier one.
TEST_F(ComPortTest, SecondOpenKeepsTheFirstSavedVector) {
  ComOpen(1);
  const pc::InterruptHandler saved = com.savedVector;
  ComOpen(1);
  EXPECT_EQ(com.savedVector, saved);
  EXPECT_NE(com.savedVector, ComReceiveInterrupt);
}

// The divisor is 115200 / 2400 = 48, or 0x30. Bit 7 of line control (0x80) turns the first two
// registers into the divisor's low and high bytes; restoring the value read before makes them data
// and interrupt enable again. The line format 0x03 is then written in a second stretch with
// interrupts off.
TEST_F(ComPortTest, SetParamsWritesDivisorThenLineControl) {
  ComOpen(1);
  machine.ports.StartLog();
  ComSetParams(2400, 8, 0, 1);
  EXPECT_EQ(machine.ports.TakeLog(),
            (std::vector<PortAccess>{kCli, In(0x3FB, 0x00), Out(0x3FB, 0x80), Out(0x3F8, 0x30),
                                     Out(0x3F9, 0x00), Out(0x3FB, 0x00), kSti, kCli,
                                     Out(0x3FB, 0x03), kSti}));
  EXPECT_EQ(peer().rate, 2400u);
}

// The division drops its remainder: 115200 / 33600 is 3.43, so 33600 gets divisor 3, the same as
// 38400.
TEST_F(ComPortTest, RateGivesDivisor) {
  ComOpen(1);
  for (auto [rate, divisor] : std::vector<std::pair<int32_t, uint16_t>>{
           {2400, 48}, {9600, 12}, {19200, 6}, {38400, 3}, {115200, 1}, {33600, 3}}) {
    ComSetBaud(rate);
    EXPECT_EQ(machine.Com(1).divisor(), divisor) << rate;
  }
}

// Neither rate has a usable divisor: 0 cannot divide, and 115200 / 230400 comes to 0 in whole
// numbers. The 12 set for 9600 therefore stays.
TEST_F(ComPortTest, RateZeroOrAboveTheUartsFastestLeavesTheDivisor) {
  ComOpen(1);
  ComSetBaud(9600);
  for (int32_t rate : {0, 230400}) {
    machine.ports.StartLog();
    ComSetBaud(rate);
    EXPECT_TRUE(machine.ports.TakeLog().empty()) << rate;
    EXPECT_EQ(machine.Com(1).divisor(), 12);
  }
}

TEST_F(ComPortTest, LineControlValues) {
  ComOpen(1);
  struct Case {
    int16_t data, parity, stop;
    int written;  // -1: nothing
  };
  // Parity 1 is even and 2 is odd. Seven bits, even, one stop is 0x02 + 0x18 = 0x1A; seven bits,
  // odd, two stops is 0x02 + 0x08 + 0x04 = 0x0E. One value out of range is enough to keep the
  // whole setting from being written.
  for (Case c : {Case{8, 0, 1, 0x03}, Case{7, 1, 1, 0x1A}, Case{7, 2, 2, 0x0E}, Case{9, 0, 1, -1},
                 Case{8, 3, 1, -1}, Case{8, 0, 3, -1}}) {
    SCOPED_TRACE(testing::Message()
                 << c.data << " data bits, parity " << c.parity << ", " << c.stop << " stop bits");
    machine.ports.StartLog();
    ComSetLine(c.data, c.parity, c.stop);
    const auto log = machine.ports.TakeLog();
    if (c.written < 0) {
      EXPECT_TRUE(log.empty());
    } else {
      EXPECT_EQ(log,
                (std::vector<PortAccess>{kCli, Out(0x3FB, static_cast<uint8_t>(c.written)), kSti}));
    }
  }
}

TEST_F(ComPortTest, CloseLeavesDtrUpAndEverythingElseOff) {
  ComOpen(1);
  ComClose();
  EXPECT_FALSE(com.open);
  EXPECT_EQ(machine.Com(1).modemControl(), 0x01);
  EXPECT_EQ(machine.Com(1).interruptEnable(), 0);
  EXPECT_EQ(machine.Com(1).fifoControl(), 0);
  EXPECT_EQ(machine.pics.master.mask(), 0xB8);
  EXPECT_TRUE(peer().dtr);
  EXPECT_FALSE(peer().rts);
}

TEST_F(ComPortTest, EmptyRingReads255AndKeepsIndices) {
  ComOpen(1);
  EXPECT_FALSE(ComCharReady());
  EXPECT_EQ(ComReadChar(), 255);
  EXPECT_EQ(com.rxHead, 0);
  EXPECT_EQ(com.rxTail, 0);
}

TEST_F(ComPortTest, RingWrapsAfter1024Bytes) {
  ComOpen(1);
  std::string all;
  for (int chunk = 0; chunk < 16; ++chunk) {
    // Sixteen chunks of 64 make exactly 1024 bytes, and each is drained before the next, so the
    // ring never fills while both indices travel once round to 0.
    peer().Send(std::string(64, static_cast<char>('a' + chunk)));
    Deliver();
    all += DrainRing();
  }
  EXPECT_EQ(all.size(), 1024u);
  EXPECT_EQ(all.substr(1000, 24), std::string(24, 'p'));
  EXPECT_EQ(com.rxHead, 0);
  EXPECT_EQ(com.rxTail, 0);
}

TEST_F(ComPortTest, FullRingDropsNewBytes) {
  ComOpen(1);
  std::string sent;
  for (int i = 0; i < 1030; ++i)
    sent.push_back(static_cast<char>('0' + i % 10));
  peer().Send(sent);
  Deliver();
  // One of the 1024 slots stays free, because equal indices mean an empty ring. Of the 1030 bytes
  // sent, the first 1023 are kept and the last seven dropped.
  EXPECT_EQ(DrainRing(), sent.substr(0, 1023));
}

TEST_F(ComPortTest, XonAndXoffAreNeverStored) {
  ComOpen(1);
  // The literal is split because a hex escape takes every hex digit that follows, and both a and b
  // are hex digits.
  peer().Send(
      "\x13"
      "a\x11"
      "b");
  Deliver();
  EXPECT_EQ(DrainRing(), "ab");
  EXPECT_FALSE(com.xoffReceived);
}

TEST_F(ComPortTest, XoffPausesSendingUntilXon) {
  ComOpen(1);
  peer().Send("\x13");
  Deliver();
  ASSERT_TRUE(com.xoffReceived);
  const int64_t start = host.now;
  host.After(5000, [&] { peer().Send("\x11"); });
  ComSendChar('x');
  EXPECT_EQ(peer().received, "x");
  EXPECT_GE(host.now - start, 5000);
  EXPECT_LT(host.now - start, 5200);
  EXPECT_EQ(DrainRing(), "");
}

TEST_F(ComPortTest, AnyOtherByteEndsTheXoffPauseAndIsStored) {
  ComOpen(1);
  peer().Send("\x13");
  Deliver();
  const int64_t start = host.now;
  host.After(2000, [&] { peer().Send("A"); });
  ComSendChar('x');
  EXPECT_EQ(peer().received, "x");
  EXPECT_GE(host.now - start, 2000);
  EXPECT_LT(host.now - start, 2200) << "the pause ended with the byte, not with the budget";
  EXPECT_FALSE(com.xoffReceived);
  EXPECT_FALSE(com.xoffIgnored);
  EXPECT_EQ(DrainRing(), "A");
}

// Unlike a wait for CTS, an XOFF pause that uses up the budget does not cost the byte: it is sent
// and the pause is cleared.
TEST_F(ComPortTest, XoffWithoutXonResumesWhenTheBudgetIsSpent) {
  ComOpen(1);
  peer().Send("\x13");
  Deliver();
  const int64_t start = host.now;
  ComSendChar('x');
  EXPECT_EQ(peer().received, "x");
  EXPECT_FALSE(com.xoffReceived);
  EXPECT_NEAR(host.now - start, kSendBudgetMs, 100);
}

// A caller on a line that takes a millisecond a byte, who may answer each byte with an XOFF.
class TimedLine : public TestPeer {
 public:
  explicit TimedLine(ScriptedHost& host) : host_(host) {}
  void Transmit(uint8_t byte) override {
    // The base call comes first so that the count includes this byte. It is then at least 1, which
    // is why an xoffAfter of 0 never matches.
    TestPeer::Transmit(byte);
    if (received.size() % bytesPerMs == 0) ++host_.now;
    if (received.size() == xoffAfter || xoffAfterEach) Send("\x13");
  }
  std::size_t bytesPerMs = 1;
  std::size_t xoffAfter = 0;
  bool xoffAfterEach = false;

 private:
  ScriptedHost& host_;
};

class TimedLineTest : public ComPortTest {
 protected:
  TimedLineTest() {
    machine.ConnectCom(1, &line);
    ComOpen(1);
  }
  // The line is a member of this class and is destroyed before the base's machine, so the port
  // goes back to the fixture's own peer first.
  ~TimedLineTest() override { machine.ConnectCom(1, &peer()); }
  void SendText(std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
      ComSendChar('x');
  }
  TimedLine line{host};
};

// The caller sends XOFF after a given byte and XON some time later: the bytes that went out
// before the XOFF was taken.
struct XoffWhileSending {
  std::size_t bytesPerMs;
  std::size_t xoffAfter;
  int64_t xonAfterMs;
  std::size_t sent;
  std::size_t mostTakenAfter;  // a millisecond of sending
};

TEST_F(TimedLineTest, XoffSentWhileTheDoorSendsIsTakenWithinAMillisecond) {
  const XoffWhileSending cases[] = {
      {1, 100, 5000, 1000, 2},
      // Thousands of the door's calls a millisecond: the clock is looked at less often.
      {500, 20490, 100, 30000, 500},
  };
  for (const XoffWhileSending& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytesPerMs << " bytes a ms");
    // TimedLine counts by the size of received, so the pace and the XOFF position of each case
    // start from an empty string.
    line.received.clear();
    line.bytesPerMs = c.bytesPerMs;
    line.xoffAfter = c.xoffAfter;
    // Without a pause all bytes would be out before the XON: 1000 at one a millisecond take 1 s of
    // the 5 s, and 30000 at 500 a millisecond take 60 ms of the 100. The callback would then not
    // have run, and the 0 left here would fail the lower bound.
    std::size_t sentBeforeXon = 0;
    host.After(c.xonAfterMs, [&] {
      sentBeforeXon = line.received.size();
      line.Send("\x11");
    });
    SendText(c.sent);
    EXPECT_EQ(line.received.size(), c.sent);
    EXPECT_GE(sentBeforeXon, c.xoffAfter);
    EXPECT_LE(sentBeforeXon, c.xoffAfter + c.mostTakenAfter);
  }
}

TEST_F(TimedLineTest, XoffAfterEveryByteHoldsASendForOneBudgetUntilTheNextKeyWait) {
  line.xoffAfterEach = true;
  const int64_t start = host.now;
  SendText(116);
  EXPECT_EQ(line.received.size(), 116u);
  // All 116 sends together take one budget, not one each; the line's own 116 ms fit in the
  // tolerance.
  EXPECT_NEAR(host.now - start, kSendBudgetMs, 500);
  // A wait for a key: the caller's XOFF holds output again.
  machine.keyboard.Press('k');
  Run([] { DoorReadKey(); });
  const int64_t waited = host.now;
  ComSendChar('x');
  EXPECT_NEAR(host.now - waited, kSendBudgetMs, 500);
}

TEST_F(ComPortTest, XoffPauseEndsWhenCarrierDrops) {
  ComOpen(1);
  peer().Send("\x13");
  Deliver();
  const int64_t start = host.now;
  host.After(3000, [&] { peer().carrier = false; });
  ComSendChar('x');
  EXPECT_NEAR(host.now - start, 3000, 100);
}

// A byte that CTS holds back for the whole budget is given up, so the peer receives nothing.
TEST_F(ComPortTest, CtsHeldLowDropsEachByteAfterItsBudget) {
  ComOpen(1);
  peer().clearToSend = false;
  const int64_t start = host.now;
  ComSendChar('x');
  EXPECT_EQ(peer().received, "");
  EXPECT_NEAR(host.now - start, kSendBudgetMs, 100);
  // The next byte starts with a fresh budget and goes once CTS rises.
  host.After(1000, [&] { peer().clearToSend = true; });
  ComSendChar('y');
  EXPECT_EQ(peer().received, "y");
}

// A key the sysop typed while the door sends is not read by the send: the ticks go on.
TEST_F(ComPortTest, AKeyWaitingDoesNotStopTheBudget) {
  ComOpen(1);
  peer().clearToSend = false;
  machine.keyboard.Press('k');
  const int64_t start = host.now;
  ComSendChar('x');
  EXPECT_EQ(peer().received, "");
  EXPECT_NEAR(host.now - start, kSendBudgetMs, 100);
  EXPECT_TRUE(machine.keyboard.HasKey());
}

TEST_F(ComPortTest, CtsAndTransmitterWaitsShareOneBudget) {
  ComOpen(1);
  peer().clearToSend = false;
  peer().transmitterReady = false;
  const int64_t start = host.now;
  host.After(100'000, [&] { peer().clearToSend = true; });
  ComSendChar('x');
  EXPECT_EQ(peer().received, "");
  // CTS uses 100,000 ms, which leaves the transmitter 18,639. A budget for each wait would end at
  // 218,639 ms instead.
  EXPECT_NEAR(host.now - start, kSendBudgetMs, 100);
}

// A line that will take the byte by a time it names, and wakes the wait when it has room
// sooner, lets a waiting send sleep until then instead of waking for every tick.
TEST_F(ComPortTest, ATransmitterWaitSleepsUntilTheLineSaysItIsReady) {
  ComOpen(1);
  // The second value makes the line ready exactly when the budget ends, and the byte still has to
  // go out.
  for (const int64_t readyAfterMs : {int64_t{3000}, kSendBudgetMs}) {
    peer().transmitterReady = false;
    peer().transmitterReadyByMs = host.now + readyAfterMs;
    host.After(readyAfterMs, [&] { peer().transmitterReady = true; });
    host.idles.clear();
    const int64_t start = host.now;
    ComSendChar('x');
    EXPECT_EQ(peer().TakeReceived(), "x");
    EXPECT_EQ(host.now - start, readyAfterMs);
    // A tick is about 55 ms, so waking for each one would take over 50 sleeps in the 3000 ms case
    // alone.
    EXPECT_LE(host.idles.size(), 2u) << "after " << readyAfterMs << " ms";
  }
}

TEST_F(ComPortTest, SendRaisesModemLinesBeforeEachByte) {
  ComOpen(1);
  // Clearing the register behind the door's back shows that each send sets the lines itself and
  // does not rely on what ComOpen wrote.
  machine.Com(1).Write(pc::uart_reg::kModemControl, 0x00);
  ComSendChar('x');
  EXPECT_EQ(machine.Com(1).modemControl() & 0x0B, 0x0B);
  EXPECT_EQ(peer().received, "x");
}

TEST_F(ComPortTest, CarrierFollowsDcd) {
  ComOpen(1);
  EXPECT_TRUE(ComCarrier());
  peer().carrier = false;
  // No Deliver comes between the change and this call, so the carrier is read afresh from the
  // line, not from a state kept at open.
  EXPECT_FALSE(ComCarrier());
}

}  // namespace
