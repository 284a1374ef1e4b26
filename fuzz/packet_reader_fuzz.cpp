// Any bytes as a packet: the reader never reads past them, never crashes or hangs, and gives
// only whole messages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wall/echo_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view packet(reinterpret_cast<const char*>(data), size);
  wall::ReadPacket(packet, "FSX_DAT", [size](const wall::EchoMessage& message) {
    if (message.to.size() > 35 || message.from.size() > 35 || message.subject.size() > 71 ||
        message.body.size() > size)
      __builtin_trap();
  });
  return 0;
}
