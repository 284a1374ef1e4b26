#include "pc/port_bus.h"

namespace pc {

void PortBus::Attach(uint16_t base, uint16_t count, PortDevice* device) {
  for (uint16_t offset = 0; offset < count && base + offset < kAddresses; ++offset)
    claims_[base + offset] = {device, offset};
}

void PortBus::Log(const PortAccess& access) {
  log_.push_back(access);
}

std::vector<PortAccess> PortBus::TakeLog() {
  std::vector<PortAccess> taken;
  taken.swap(log_);
  return taken;
}

}  // namespace pc
