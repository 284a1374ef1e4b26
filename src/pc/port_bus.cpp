#include "pc/port_bus.h"

namespace pc {

void PortBus::Attach(uint16_t base, uint16_t count, PortDevice* device) {
  for (uint16_t offset = 0; offset < count && base + offset < kAddresses; ++offset)
    claims_[base + offset] = {device, offset};
}

const PortBus::Claim& PortBus::Find(uint16_t port) const {
  static const Claim kUnclaimed;
  return port < kAddresses ? claims_[port] : kUnclaimed;
}

void PortBus::Record(const PortAccess& access) {
  if (logging_) log_.push_back(access);
}

void PortBus::RecordInterruptFlag(bool enabled) {
  Record({enabled ? PortAccess::Kind::kSti : PortAccess::Kind::kCli});
}

uint8_t PortBus::In(uint16_t port) {
  const Claim& claim = Find(port);
  const uint8_t value = claim.device ? claim.device->Read(claim.offset) : 0xFF;
  Record({PortAccess::Kind::kIn, port, value});
  return value;
}

void PortBus::Out(uint16_t port, uint8_t value) {
  Record({PortAccess::Kind::kOut, port, value});
  const Claim& claim = Find(port);
  if (claim.device) claim.device->Write(claim.offset, value);
}

std::vector<PortAccess> PortBus::TakeLog() {
  std::vector<PortAccess> taken;
  taken.swap(log_);
  return taken;
}

}  // namespace pc
