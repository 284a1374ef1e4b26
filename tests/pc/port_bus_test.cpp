#include "pc/port_bus.h"

#include <gtest/gtest.h>

#include "pc/uart.h"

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

// A register that the caller names at compile time goes the same way: to a UART's own register
// only where the address leads to that UART, else to whatever claims it, and through the log.
TEST_P(PortBusRoutes, NamedRegistersReachWhatClaimsTheAddress) {
  Uart16550 uart([](bool) {});
  bus_.Attach(0x3F8, 8, &uart);
  bus_.OutAt<Uart16550, uart_reg::kLineControl>(0x3F8, 0x1A);
  EXPECT_EQ(uart.lineControl(), 0x1A);
  EXPECT_EQ((bus_.InAt<Uart16550, uart_reg::kLineControl>(0x3F8).value), 0x1A);
  bus_.OutAt<Uart16550, uart_reg::kLineControl>(0x2F8, 0x9C);
  EXPECT_EQ(device_.written[3], 0x9C);
  EXPECT_EQ((bus_.InAt<Uart16550, uart_reg::kLineControl>(0x2F8).value), 0x9C);
  EXPECT_TRUE((bus_.InAt<Uart16550, uart_reg::kLineStatus>(0x2F8).polled));
  EXPECT_EQ((bus_.InAt<Uart16550, uart_reg::kScratch>(0x3FC).value), 0xFF);  // 0x403: beyond
  if (!GetParam()) return;
  using Kind = PortAccess::Kind;
  EXPECT_EQ(bus_.TakeLog(), (std::vector<PortAccess>{{Kind::kOut, 0x3FB, 0x1A},
                                                     {Kind::kIn, 0x3FB, 0x1A},
                                                     {Kind::kOut, 0x2FB, 0x9C},
                                                     {Kind::kIn, 0x2FB, 0x9C},
                                                     {Kind::kIn, 0x2FD, 0x45},
                                                     {Kind::kIn, 0x403, 0xFF}}));
}

// A block of eight addresses is a device's own only where all of them lead to that device's
// registers as it gives them, and never while a test logs: an operation may then reach them
// directly.
TEST_P(PortBusRoutes, NameTheDeviceThatOwnsABlockWhole) {
  Uart16550 uart([](bool) {});
  bus_.Attach(0x3F8, 8, &uart);
  bus_.Attach(0x3E8, 8, &uart);
  bus_.Attach(0x3EC, 1, &device_);
  bus_.Attach(0x2E8, 8, &uart);
  bus_.MarkPolled(0x2EC);
  Uart16550 other([](bool) {});
  bus_.Attach(0x3C8, 8, &uart);
  bus_.Attach(0x3C8, 8, &other);
  Uart16550* const unlogged = GetParam() ? nullptr : &uart;
  EXPECT_EQ(bus_.DeviceOwningBlockAt<Uart16550>(0x3F8), unlogged);
  EXPECT_EQ(bus_.DeviceOwningBlockAt<Uart16550>(0x3C8), GetParam() ? nullptr : &other);
  EXPECT_EQ(bus_.DeviceOwningBlockAt<Uart16550>(0x3E8), nullptr);  // another device in it
  EXPECT_EQ(bus_.DeviceOwningBlockAt<Uart16550>(0x2E8), nullptr);  // a register marked polled
  EXPECT_EQ(bus_.DeviceOwningBlockAt<Uart16550>(0x2F8), nullptr);  // not a UART
  EXPECT_EQ(bus_.DeviceOwningBlockAt<Uart16550>(0x3F9), nullptr);  // not a block's start
  EXPECT_EQ(bus_.DeviceOwningBlockAt<Uart16550>(0x400), nullptr);  // beyond the port space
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
