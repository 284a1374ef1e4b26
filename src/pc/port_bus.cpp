#include "pc/port_bus.h"

namespace pc {

void PortBus::Attach(uint16_t base, uint16_t count, PortDevice* device) {
  ranges_.push_back({base, count, device});
}

const PortBus::Range* PortBus::Find(uint16_t port) const {
  for (const Range& range : ranges_)
    if (port >= range.base && port < range.base + range.count) return &range;
  return nullptr;
}

void PortBus::Record(const PortAccess& access) {
  if (logging_) log_.push_back(access);
}

void PortBus::RecordInterruptFlag(bool enabled) {
  Record({enabled ? PortAccess::Kind::kSti : PortAccess::Kind::kCli});
}

uint8_t PortBus::In(uint16_t port) {
  const Range* range = Find(port);
  uint8_t value = range ? range->device->Read(port - range->base) : 0xFF;
  Record({PortAccess::Kind::kIn, port, value});
  return value;
}

void PortBus::Out(uint16_t port, uint8_t value) {
  Record({PortAccess::Kind::kOut, port, value});
  if (const Range* range = Find(port)) range->device->Write(port - range->base, value);
}

std::vector<PortAccess> PortBus::TakeLog() {
  std::vector<PortAccess> taken;
  taken.swap(log_);
  return taken;
}

}  // namespace pc
