/*
 * Routes port reads and writes through a PortBus to a small register device, and checks the
 * answers and the access log. The parameterised tests run with and without logging, since the log
 * must not change what a port answers. The last test logs port accesses and interrupt flag changes
 * in one sequence, which lets other tests check their order.
 */
#include "pc/port_bus.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

// Eight registers that remember what was written and answer offset + 0x40 until then.
class Registers : public PortDevice {
 public:
  uint8_t Read(uint16_t offset) override {
    reads.push_back(offset);
    // A written zero counts as not written, so tests should write other values. The offset must be
    // 0 to 7, which the eight-port claim below ensures.
    return written[offset] ? written[offset] : static_cast<uint8_t>(offset + 0x40);
  }
  void Write(uint16_t offset, uint8_t value) override { written[offset] = value; }
  uint8_t written[8] = {};
  std::vector<uint16_t> reads;
};

// The same accesses give the same answers whether a test logs them or not.
class PortBusRoutes : public ::testing::TestWithParam<bool> {
 protected:
  PortBusRoutes() {
    if (GetParam()) bus_.StartLog();
    bus_.Attach(0x2F8, 8, &device_);
    bus_.MarkPolled(0x2FD);
  }
  PortBus bus_;
  Registers device_;
};

TEST_P(PortBusRoutes, ReachTheClaimingDeviceAtItsOffset) {
  EXPECT_EQ(bus_.In(0x2FB).value, 0x43);
  bus_.Out(0x2FB, 0x9C);
  EXPECT_EQ(bus_.In(0x2FB).value, 0x9C);
  EXPECT_EQ(device_.written[3], 0x9C);
  EXPECT_EQ(device_.reads, (std::vector<uint16_t>{3, 3}));
}

TEST_P(PortBusRoutes, AnswerFromTheOpenBusWhereNoDeviceIs) {
  // 0x2F7 lies just below the claimed range 0x2F8 to 0x2FF. Writes outside it are dropped and
  // reads give 0xFF, with the device not asked.
  bus_.Out(0x2F7, 0x12);
  bus_.Out(0x400, 0x34);
  EXPECT_EQ(bus_.In(0x2F7).value, 0xFF);
  EXPECT_EQ(bus_.In(0x400).value, 0xFF);
  EXPECT_EQ(bus_.In(0xFFFF).value, 0xFF);
  EXPECT_TRUE(device_.reads.empty());
}

TEST_P(PortBusRoutes, TellWhichRegistersAreThePolledOnes) {
  EXPECT_TRUE(bus_.In(0x2FD).polled);
  EXPECT_FALSE(bus_.In(0x2FC).polled);
  EXPECT_FALSE(bus_.In(0x2F0).polled);
}

INSTANTIATE_TEST_SUITE_P(Log, PortBusRoutes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Logged" : "Unlogged";
                         });

TEST(PortBusLog, HoldsEveryAccessInOrderWithTheInterruptFlag) {
  PortBus bus;
  Registers device;
  bus.Attach(0x3F8, 8, &device);
  bus.In(0x3F9);  // before the log: not in it
  bus.StartLog();
  bus.Out(0x3FC, 0x0B);
  bus.RecordInterruptFlag(false);
  bus.In(0x3FC);
  bus.RecordInterruptFlag(true);
  bus.In(0x2F8);
  bus.Out(0x1000, 0x01);
  using Kind = PortAccess::Kind;
  // Ports without a device are logged too, with the 0xFF that the read returned.
  EXPECT_EQ(bus.TakeLog(), (std::vector<PortAccess>{{Kind::kOut, 0x3FC, 0x0B},
                                                    {Kind::kCli},
                                                    {Kind::kIn, 0x3FC, 0x0B},
                                                    {Kind::kSti},
                                                    {Kind::kIn, 0x2F8, 0xFF},
                                                    {Kind::kOut, 0x1000, 0x01}}));
  // Taking the log empties it but leaves logging on, as the next read shows.
  EXPECT_TRUE(bus.TakeLog().empty());
  bus.In(0x3F8);
  EXPECT_EQ(bus.TakeLog(), (std::vector<PortAccess>{{Kind::kIn, 0x3F8, 0x40}}));
}

}  // namespace
}  // namespace pc
