#pragma once
// The two cascaded 8259 interrupt controllers of an AT: IRQ 0-7 on the first (ports 0x20/0x21,
// vectors 0x08-0x0F), IRQ 8-15 on the second (0xA0/0xA1, vectors 0x70-0x77) through IRQ 2.
#include <cstdint>
#include <optional>

#include "pc/port_bus.h"

namespace pc {

class Pic8259 : public PortDevice {
 public:
  explicit Pic8259(uint8_t startMask) : mask_(startMask) {}

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;

  void SetLine(int irq, bool raised);
  // The line to serve next: raised, unmasked and above everything in service.
  std::optional<int> Pending() const;
  void Acknowledge(int irq) { inService_ |= static_cast<uint8_t>(1u << irq); }

  uint8_t mask() const { return mask_; }
  bool anyLineRaised() const { return lines_ != 0; }
  uint8_t inService() const { return inService_; }

 private:
  static constexpr uint8_t kEndOfInterrupt = 0x20;
  uint8_t mask_;
  uint8_t lines_ = 0;
  uint8_t inService_ = 0;
};

class InterruptControllers {
 public:
  static constexpr uint8_t kMasterStartMask = 0xB8;  // IRQ 0, 1, 2 (cascade) and 6 open
  static constexpr uint8_t kSlaveStartMask = 0xFF;
  static constexpr uint8_t kMasterVectorBase = 0x08;
  static constexpr uint8_t kSlaveVectorBase = 0x70;
  static constexpr int kCascadeIrq = 2;

  void SetLine(int irq, bool raised);
  // Nothing can be pending while no line is raised: the CPU's check between calls costs nothing.
  bool anyLineRaised() const { return master.anyLineRaised() || slave.anyLineRaised(); }
  // Takes the next interrupt as the CPU would (the in-service bits are set) and gives its vector.
  std::optional<uint8_t> Acknowledge();

  Pic8259 master{kMasterStartMask};
  Pic8259 slave{kSlaveStartMask};

 private:
  void UpdateCascade() { master.SetLine(kCascadeIrq, slave.Pending().has_value()); }
};

}  // namespace pc
