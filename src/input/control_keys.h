#pragma once
// Key codes that key input and chat treat specially, and the control bytes that never reach the
// screens as typed text.
#include <cstdint>

inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kBlank = ' ';
inline constexpr uint8_t kDelete = 0x7F;

// Control bytes other than BS and CR: written as text they would clear, move or beep on the
// screens (an ESC starts a sequence), or reach every later reader of a file.
inline bool IsDroppedControl(uint8_t key) {
  return key < 0x20 && key != kBackspace && key != kEnter;
}
