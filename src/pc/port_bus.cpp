/*
 * Sends each port access through a table of function pointers, one route per address, and can put
 * a recording device in front of the whole table. The devices' own routes live in routes_ until a
 * log starts, then in the log's claims, while routes_ leads to the log everywhere. Attach and
 * MarkPolled therefore edit whichever copy claims() gives, then bring the block owners or the
 * log's routes up to date. Once started, a log stays in place for the life of the bus.
 */
#include "pc/port_bus.h"

namespace pc {

// While a test logs, it claims every address (its offsets are the addresses): it notes each
// access and passes it on to the device that claims it.
class PortBus::Log : public PortDevice {
 public:
  explicit Log(const Routes& claims) : claims(claims) {}
  uint8_t Read(uint16_t port) override {
    const Route& route = ClaimOf(port);
    const uint8_t value = route.read(route.device, route.offset);
    // The value is known only after the device has answered, so a read is noted afterwards; a
    // write is noted before it is passed on.
    accesses.push_back({PortAccess::Kind::kIn, port, value});
    return value;
  }
  void Write(uint16_t port, uint8_t value) override {
    accesses.push_back({PortAccess::Kind::kOut, port, value});
    const Route& route = ClaimOf(port);
    route.write(route.device, route.offset, value);
  }

  Routes claims;
  std::vector<PortAccess> accesses;

 private:
  // Beyond the port space, the open bus.
  const Route& ClaimOf(uint16_t port) const {
    static const Route kOpenBus;
    return port < kAddresses ? claims[port] : kOpenBus;
  }
};

PortDevice::Reader PortDevice::ReaderAt(uint16_t) {
  return [](PortDevice* device, uint16_t offset) { return device->Read(offset); };
}

PortDevice::Writer PortDevice::WriterAt(uint16_t) {
  return [](PortDevice* device, uint16_t offset, uint8_t value) { device->Write(offset, value); };
}

// Constructor and destructor are defined here because unique_ptr needs the complete Log to destroy
// it, and the header only declares it.
PortBus::PortBus() = default;
PortBus::~PortBus() = default;

PortBus::Routes& PortBus::claims() {
  return log_ ? log_->claims : routes_;
}

// Addresses from 0x400 up are cut off silently, and a later device replaces an earlier one on the
// addresses they share.
void PortBus::Attach(uint16_t base, uint16_t count, PortDevice* device) {
  for (uint16_t offset = 0; offset < count && base + offset < kAddresses; ++offset) {
    Route& route = claims()[base + offset];
    route.device = device;
    route.read = device->ReaderAt(offset);
    route.write = device->WriterAt(offset);
    route.offset = offset;
    route.polled = device->PolledAt(offset);
  }
  // One port in each touched block is enough. The steps of eight can miss the tail of an unaligned
  // range: base 0x2FC with count 8 visits only 0x2FC, and the last port, 0x303, brings in the
  // second block.
  for (uint16_t offset = 0; offset < count && base + offset < kAddresses; offset += kBlock)
    NoteBlockOwnerAt(static_cast<uint16_t>(base + offset));
  if (count > 0) NoteBlockOwnerAt(static_cast<uint16_t>(base + count - 1));
  if (log_) RouteThroughLog();
}

void PortBus::NoteBlockOwnerAt(uint16_t port) {
  if (port >= kAddresses || log_) return;
  // Rounds down to the block's start: 0x2FD is 5 past it, which gives 0x2F8. The device there is
  // the only possible owner, and it must hold all eight addresses with offsets 0 to 7.
  const uint16_t first = port - port % kBlock;
  PortDevice* owner = routes_[first].device;
  for (uint16_t offset = 0; owner && offset < kBlock; ++offset)
    if (!OwnsRouteAt(owner, static_cast<uint16_t>(first + offset), offset)) owner = nullptr;
  blockOwners_[first / kBlock] = owner;
}

bool PortBus::OwnsRouteAt(PortDevice* device, uint16_t port, uint16_t offset) {
  const Route& route = routes_[port];
  // Compares with what the device itself names, so a register marked by MarkPolled against its
  // device's word leaves the block without an owner, and callers go by the single routes.
  return route.device == device && route.offset == offset &&
         route.read == device->ReaderAt(offset) && route.write == device->WriterAt(offset) &&
         route.polled == device->PolledAt(offset);
}

void PortBus::MarkPolled(uint16_t port) {
  if (port >= kAddresses) return;
  Route& route = claims()[port];
  route.polled = true;
  // The register's own reader would take it for one that is not polled.
  if (route.device && !route.device->PolledAt(route.offset))
    route.read = route.device->PortDevice::ReaderAt(route.offset);
  NoteBlockOwnerAt(port);
  if (log_) RouteThroughLog();
}

void PortBus::StartLog() {
  // The routes are copied only the first time. Later routes_ already leads to the log, and a copy
  // of that would make the log pass each access to itself without end.
  if (!log_) log_ = std::make_unique<Log>(routes_);
  log_->accesses.clear();
  RouteThroughLog();
}

void PortBus::RouteThroughLog() {
  // With no block owners and no device's own readers in the table, the inline shortcuts in the
  // header give null and every access reaches the log.
  blockOwners_.fill(nullptr);
  for (uint16_t port = 0; port < kAddresses; ++port)
    routes_[port] = {log_.get(), log_->ReaderAt(port), log_->WriterAt(port), port,
                     log_->claims[port].polled};
}

std::vector<PortAccess> PortBus::TakeLog() {
  std::vector<PortAccess> taken;
  // The swap leaves the log empty but running, so the next call gives only what came since.
  if (log_) taken.swap(log_->accesses);
  return taken;
}

uint8_t PortBus::InBeyond(uint16_t port) {
  return log_ ? log_->Read(port) : 0xFF;
}

void PortBus::OutBeyond(uint16_t port, uint8_t value) {
  if (log_) log_->Write(port, value);
}

void PortBus::NoteInterruptFlag(bool enabled) {
  // Needs a log, which RecordInterruptFlag checks first; port and value stay 0.
  log_->accesses.push_back({enabled ? PortAccess::Kind::kSti : PortAccess::Kind::kCli});
}

}  // namespace pc
