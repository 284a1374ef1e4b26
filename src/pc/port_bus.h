#pragma once
// The I/O port space: each device claims a range of addresses; tests read the access log, which
// also shows where the processor's interrupt flag was cleared (CLI) and set (STI).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

class PortDevice {
 public:
  // The bus reaches a register through these. A device whose registers each do their own work
  // gives one for each register, and the bus needs no dispatch by offset; the default ones go
  // through Read and Write.
  using Reader = uint8_t (*)(PortDevice* device, uint16_t offset);
  using Writer = void (*)(PortDevice* device, uint16_t offset, uint8_t value);

  virtual ~PortDevice() = default;
  virtual uint8_t Read(uint16_t offset) = 0;
  virtual void Write(uint16_t offset, uint8_t value) = 0;
  virtual Reader ReaderAt(uint16_t offset);
  virtual Writer WriterAt(uint16_t offset);
  // A register that a driver reads over and over while it waits (a status register).
  virtual bool PolledAt(uint16_t /*offset*/) { return false; }
};

struct PortAccess {
  enum class Kind : uint8_t { kIn, kOut, kCli, kSti };
  Kind kind;
  uint16_t port = 0;
  uint8_t value = 0;
  bool operator==(const PortAccess&) const = default;
};

// Inline: the door reaches the bus several times for every byte it sends.
class PortBus {
 public:
  PortBus();
  ~PortBus();
  void Attach(uint16_t base, uint16_t count, PortDevice* device);
  // A polled register that its device does not name itself (PortDevice::PolledAt).
  void MarkPolled(uint16_t port);
  struct Reading {
    uint8_t value;
    bool polled;
  };
  // An address no device claims reads as 0xFF, as on an open bus.
  Reading In(uint16_t port) {
    if (port >= kAddresses) [[unlikely]]
      return {InBeyond(port), false};
    const Route& route = routes_[port];
    return {route.read(route.device, route.offset), route.polled};
  }
  void Out(uint16_t port, uint8_t value) {
    if (port >= kAddresses) [[unlikely]]
      return OutBeyond(port, value);
    const Route& route = routes_[port];
    route.write(route.device, route.offset, value);
  }

  // The register at base + kOffset of a device of type Device, named at compile time (the
  // driver's registers are offsets it knows): where the address leads to that device's own
  // register (and the register is polled exactly where its device says so), the device whose
  // work the caller may reach inline; else null, and a log or another device there takes the
  // way above.
  template <class Device, uint16_t kOffset>
  Device* DeviceWithOwnReadAt(uint16_t base) {
    const uint16_t port = base + kOffset;
    if (port >= kAddresses) [[unlikely]]
      return nullptr;
    const Route& route = routes_[port];
    if (route.read != &Device::template ReadAt<kOffset>) [[unlikely]]
      return nullptr;
    return static_cast<Device*>(route.device);
  }
  template <class Device, uint16_t kOffset>
  Device* DeviceWithOwnWriteAt(uint16_t base) {
    const uint16_t port = base + kOffset;
    if (port >= kAddresses) [[unlikely]]
      return nullptr;
    const Route& route = routes_[port];
    if (route.write != &Device::template WriteAt<kOffset>) [[unlikely]]
      return nullptr;
    return static_cast<Device*>(route.device);
  }
  // The device of type Device that claims the eight addresses from base through its own
  // registers, each polled where it says so: an operation may reach them all directly. Null
  // while a test logs, or where another device or a mark of the bus stands in the block.
  template <class Device>
  Device* DeviceOwningBlockAt(uint16_t base) {
    if (base % kBlock != 0 || base >= kAddresses) [[unlikely]]
      return nullptr;
    PortDevice* owner = blockOwners_[base / kBlock];
    if (!owner || routes_[base].read != &Device::template ReadAt<0>) [[unlikely]]
      return nullptr;
    return static_cast<Device*>(owner);
  }
  template <class Device, uint16_t kOffset>
  [[gnu::always_inline]] Reading InAt(uint16_t base) {
    if (Device* device = DeviceWithOwnReadAt<Device, kOffset>(base)) [[likely]]
      return {device->ReadRegister(kOffset), Device::IsPolled(kOffset)};
    return In(static_cast<uint16_t>(base + kOffset));
  }
  template <class Device, uint16_t kOffset>
  void OutAt(uint16_t base, uint8_t value) {
    if (Device* device = DeviceWithOwnWriteAt<Device, kOffset>(base)) [[likely]]
      return device->WriteRegister(kOffset, value);
    Out(static_cast<uint16_t>(base + kOffset), value);
  }

  // From here on every access goes through the log's device, which notes it and passes it on.
  void StartLog();
  std::vector<PortAccess> TakeLog();
  void RecordInterruptFlag(bool enabled) {
    if (log_) [[unlikely]]
      NoteInterruptFlag(enabled);
  }

 private:
  // Where each address of the PC's ten-bit port space leads; above it nothing answers.
  static constexpr uint16_t kAddresses = 0x400;
  static constexpr uint16_t kBlock = 8;
  // An address no device claims leads to the open bus.
  struct Route {
    PortDevice* device = nullptr;
    PortDevice::Reader read = &ReadOpenBus;
    PortDevice::Writer write = &WriteOpenBus;
    uint16_t offset = 0;
    bool polled = false;
  };
  static uint8_t ReadOpenBus(PortDevice*, uint16_t) { return 0xFF; }
  static void WriteOpenBus(PortDevice*, uint16_t, uint8_t) {}
  using Routes = std::array<Route, kAddresses>;
  class Log;

  Routes& claims();  // the devices' own routes, whether a test logs or not
  void RouteThroughLog();
  // Whose the block of port is, after a change of its routes.
  void NoteBlockOwnerAt(uint16_t port);
  bool OwnsRouteAt(PortDevice* device, uint16_t port, uint16_t offset);
  uint8_t InBeyond(uint16_t port);
  void OutBeyond(uint16_t port, uint8_t value);
  void NoteInterruptFlag(bool enabled);

  // What each access reaches: the devices, or while a test logs, the log at every address.
  Routes routes_{};
  std::array<PortDevice*, kAddresses / kBlock> blockOwners_{};
  std::unique_ptr<Log> log_;  // only tests log: the bus's own way has no test for it
};

}  // namespace pc
