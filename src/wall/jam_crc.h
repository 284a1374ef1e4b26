#pragma once
// The CRC of JAM's index and headers: CRC-32 (table 0xEDB88320, start 0xFFFFFFFF, no final XOR)
// over the lower-cased bytes.
#include <cstdint>
#include <string_view>

namespace wall {

uint32_t JamCrc(std::string_view text);

}  // namespace wall
