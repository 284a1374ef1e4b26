#pragma once
// The I/O port space: each device claims a range of addresses; tests read the access log, which
// also shows where the processor's interrupt flag was cleared (CLI) and set (STI).
#include <array>
#include <cstdint>
#include <vector>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t Read(uint16_t offset) = 0;
  virtual void Write(uint16_t offset, uint8_t value) = 0;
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
  void Attach(uint16_t base, uint16_t count, PortDevice* device);
  // A register that a driver reads over and over while it waits (a status register).
  void MarkPolled(uint16_t port) {
    if (port < kAddresses) polled_[port] = true;
  }
  bool IsPolled(uint16_t port) const { return port < kAddresses && polled_[port]; }
  // An address no device claims reads as 0xFF, as on an open bus.
  uint8_t In(uint16_t port) {
    const Claim& claim = Find(port);
    const uint8_t value = claim.device ? claim.device->Read(claim.offset) : 0xFF;
    Record(PortAccess::Kind::kIn, port, value);
    return value;
  }
  void Out(uint16_t port, uint8_t value) {
    Record(PortAccess::Kind::kOut, port, value);
    const Claim& claim = Find(port);
    if (claim.device) claim.device->Write(claim.offset, value);
  }

  void StartLog() {
    log_.clear();
    logging_ = true;
  }
  std::vector<PortAccess> TakeLog();
  void RecordInterruptFlag(bool enabled) {
    Record(enabled ? PortAccess::Kind::kSti : PortAccess::Kind::kCli);
  }

 private:
  // Where each address of the PC's ten-bit port space leads; above it nothing answers.
  static constexpr uint16_t kAddresses = 0x400;
  struct Claim {
    PortDevice* device = nullptr;
    uint16_t offset = 0;
  };
  const Claim& Find(uint16_t port) const {
    static const Claim kUnclaimed;
    return port < kAddresses ? claims_[port] : kUnclaimed;
  }
  void Record(PortAccess::Kind kind, uint16_t port = 0, uint8_t value = 0) {
    if (logging_) [[unlikely]]
      Log({kind, port, value});
  }
  void Log(const PortAccess& access);  // out of line: only tests log

  std::array<Claim, kAddresses> claims_{};
  std::array<bool, kAddresses> polled_{};
  std::vector<PortAccess> log_;
  bool logging_ = false;
};

}  // namespace pc
