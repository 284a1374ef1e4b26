#pragma once
// A FidoNet-style address, zone:net/node[.point], as a wall.cfg names it and messages carry it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wall {

struct FtnAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;

  bool operator==(const FtnAddress&) const = default;
};

// None when text is not zone:net/node or zone:net/node.point with numbers up to 65535.
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);
// The point is left out when it is 0.
std::string FormatFtnAddress(const FtnAddress& address);

}  // namespace wall
