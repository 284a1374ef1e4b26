#pragma once
// Type-2+ packets (a 58-byte header, packed messages, two zero bytes at the end): one made for
// each post the door hands over, and the packets the tosser exports to the door read back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "wall/echo_message.h"

namespace wall {

struct PacketRoute {
  FtnAddress from;
  FtnAddress to;
  std::string password;  // at most 8 bytes
  std::string area;
};

// The whole packet of one echomail message: AREA, the kludges, the body, a tear line and an
// Origin line of originName and the message's address.
std::string MakePacket(const PacketRoute& route, const EchoMessage& message,
                       const std::string& originName, int64_t localTime);

struct PacketReading {
  bool isPacket = false;  // a header of a type-2 packet
  std::string problem;    // the first part that could not be read, empty when none
};

// Gives each echomail message of area in the packet to take (others are passed over), with its
// kludges read into the message's fields and the body without them. A truncated or damaged
// packet gives the messages before the damage.
PacketReading ReadPacket(std::string_view packet, const std::string& area,
                         const std::function<void(const EchoMessage&)>& take);

}  // namespace wall
