// The modelled 16550's interrupt identification and line, from its pending sources and the
// enable register.
#include <gtest/gtest.h>

#include "pc/uart.h"
#include "support/test_peer.h"

namespace {

using namespace pc::uart_reg;
using namespace pc::uart_bit;

// The fifoControl value holds the FIFO enable in bit 0 and the receive trigger level in its top
// two bits: 0x41 is on at level 4, 0xC1 on at level 14. With the FIFOs on, three bytes under level
// 14 are identified as a receive timeout, while four bytes at level 4 count as received data.
struct IdentificationCase {
  const char* name;
  uint8_t enable;
  uint8_t fifoControl;
  int bytesWaiting;
  uint8_t expectedId;
  bool expectedLine;
};
void PrintTo(const IdentificationCase& c, std::ostream* os) {
  *os << c.name;
}

class UartIdentificationTest : public ::testing::TestWithParam<IdentificationCase> {};

TEST_P(UartIdentificationTest, ReportsTheActiveSourceAndRaisesTheLineForIt) {
  const IdentificationCase& c = GetParam();
  bool line = false;
  pc::Uart16550 uart([&line](bool raised) { line = raised; });
  TestPeer peer;
  uart.Connect(&peer);
  // DTR has to be up before the peer sends, since it opens the line, and OUT2 lets a pending
  // source through to the line callback.
  uart.Write(kModemControl, kMcrDtr | kMcrOut2);
  // One offset serves two registers: this write sets the FIFO control, while the read of the same
  // offset below gives the interrupt identification.
  uart.Write(kInterruptId, c.fifoControl);
  uart.Write(kInterruptEnable, c.enable);
  peer.Send(std::string(static_cast<std::size_t>(c.bytesWaiting), 'x'));
  uart.Pump();
  EXPECT_EQ(uart.Read(kInterruptId), c.expectedId);
  EXPECT_EQ(line, c.expectedLine);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, UartIdentificationTest,
    ::testing::Values(
        IdentificationCase{"NothingWaiting", kIerReceivedData, 0x00, 0, kIirNonePending, false},
        IdentificationCase{"DataWithoutFifo", kIerReceivedData, 0x00, 1, kIirReceivedData, true},
        IdentificationCase{"DataDisabled", 0x00, 0x00, 1, kIirNonePending, false},
        IdentificationCase{"OtherSourcesEnabledOnly", kIerTransmitEmpty | kIerModemStatus, 0x00, 1,
                           kIirNonePending, false},
        IdentificationCase{"BelowTheTriggerLevel", kIerReceivedData, 0xC1, 3,
                           kIirFifosOn | kIirReceiveTimeout, true},
        IdentificationCase{"AtTheTriggerLevel", kIerReceivedData, 0x41, 4,
                           kIirFifosOn | kIirReceivedData, true},
        IdentificationCase{"FifoNothingWaiting", kIerReceivedData, 0x01, 0,
                           kIirFifosOn | kIirNonePending, false}),
    [](const ::testing::TestParamInfo<IdentificationCase>& info) { return info.param.name; });

// OUT2 gates the line but not the identification: with DTR alone, the waiting byte is still
// reported as received data while the callback's line stays low.
TEST(UartInterruptLine, StaysDownWithoutOut2) {
  bool line = false;
  pc::Uart16550 uart([&line](bool raised) { line = raised; });
  TestPeer peer;
  uart.Connect(&peer);
  uart.Write(kModemControl, kMcrDtr);
  uart.Write(kInterruptEnable, kIerReceivedData);
  peer.Send("x");
  uart.Pump();
  EXPECT_EQ(uart.Read(kInterruptId), kIirReceivedData);
  EXPECT_FALSE(line);
}

}  // namespace
