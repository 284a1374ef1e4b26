#pragma once
// The processor as the door sees it: the interrupt flag and the vector table.
#include <array>
#include <cstdint>

namespace pc {

using InterruptHandler = void (*)();

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  void setAl(uint8_t value) { ax = static_cast<uint16_t>((ax & 0xFF00) | value); }
  void setAh(uint8_t value) { ax = static_cast<uint16_t>((ax & 0x00FF) | (value << 8)); }
};

struct Cpu {
  bool interruptFlag = true;
  bool inInterrupt = false;
  std::array<InterruptHandler, 256> vectors{};
};

}  // namespace pc
