#include "pc/pic.h"

#include <bit>

namespace pc {

uint8_t Pic8259::Read(uint16_t offset) {
  return offset == 1 ? mask_ : lines_;
}

void Pic8259::Write(uint16_t offset, uint8_t value) {
  if (offset == 1) {
    mask_ = value;
    return;
  }
  // Only the non-specific end of interrupt is modelled: it ends the highest-priority service.
  if (value != kEndOfInterrupt) return;
  for (int irq = 0; irq < 8; ++irq) {
    if (inService_ & (1u << irq)) {
      inService_ &= static_cast<uint8_t>(~(1u << irq));
      return;
    }
  }
}

void Pic8259::SetLine(int irq, bool raised) {
  const uint8_t bit = static_cast<uint8_t>(1u << irq);
  lines_ = raised ? (lines_ | bit) : (lines_ & ~bit);
}

std::optional<int> Pic8259::Pending() const {
  const unsigned requests = lines_ & ~mask_ & 0xFFu;
  if (requests == 0) return std::nullopt;
  const int irq = std::countr_zero(requests);
  // A service of the same or a higher priority (a lower line) holds it back.
  if (inService_ & ((2u << irq) - 1)) return std::nullopt;
  return irq;
}

void InterruptControllers::SetLine(int irq, bool raised) {
  if (irq >= 8)
    slave.SetLine(irq - 8, raised);
  else
    master.SetLine(irq, raised);
  UpdateCascade();
}

std::optional<uint8_t> InterruptControllers::Acknowledge() {
  UpdateCascade();
  std::optional<int> irq = master.Pending();
  if (!irq) return std::nullopt;
  master.Acknowledge(*irq);
  if (*irq != kCascadeIrq) return static_cast<uint8_t>(kMasterVectorBase + *irq);
  std::optional<int> slaveIrq = slave.Pending();
  slave.Acknowledge(*slaveIrq);
  UpdateCascade();
  return static_cast<uint8_t>(kSlaveVectorBase + *slaveIrq);
}

}  // namespace pc
