#include "wall/jam_crc.h"

#include <array>

namespace wall {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t value = n;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 1) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
    table[n] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

// Only ASCII letters are lowered: the format's writers lower with the C locale.
uint8_t Lowered(uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
}

}  // namespace

uint32_t JamCrc(std::string_view text) {
  uint32_t crc = 0xFFFFFFFFU;
  for (char ch : text)
    crc = kTable[(crc ^ Lowered(static_cast<uint8_t>(ch))) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace wall
