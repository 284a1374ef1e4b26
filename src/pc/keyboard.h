#pragma once
// The BIOS keyboard buffer as a program reads it: an ordinary key as its code, an extended key
// as 0 followed by its scan code.
#include <cstdint>
#include <deque>

namespace pc {

// Codes of the ordinary keys that programs treat specially.
namespace key {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kDelete = 0x7F;
}  // namespace key

// Scan codes of the extended keys.
namespace scan {
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kAltD = 0x20;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kF6 = 0x40;
inline constexpr uint8_t kF7 = 0x41;
inline constexpr uint8_t kF9 = 0x43;
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50, kPageDown = 0x51, kInsert = 0x52, kDelete = 0x53;
inline constexpr uint8_t kF11 = 0x85, kF12 = 0x86;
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
