#pragma once
// The BIOS keyboard buffer as a program reads it: an ordinary key as its code, an extended key
// as 0 followed by its scan code.
#include <cstdint>
#include <deque>

namespace pc {

namespace scan {
inline constexpr uint8_t kAltD = 0x20;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kF6 = 0x40;
inline constexpr uint8_t kF7 = 0x41;
inline constexpr uint8_t kF9 = 0x43;
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47;
}  // namespace scan

class Keyboard {
 public:
  void Press(uint8_t code) { buffer_.push_back(code); }
  void PressExtended(uint8_t scanCode) {
    buffer_.push_back(0);
    buffer_.push_back(scanCode);
  }
  bool HasKey() const { return !buffer_.empty(); }
  uint8_t Take() {
    const uint8_t code = buffer_.front();
    buffer_.pop_front();
    return code;
  }
  void Clear() { buffer_.clear(); }

 private:
  std::deque<uint8_t> buffer_;
};

}  // namespace pc
