/*
 * Converts between numbers of up to four bytes and their little-endian bytes in a string; the
 * caller keeps offset plus width inside the string, and only AppendLe makes it longer.
 */
#pragma once
// The formats' numbers, little-endian, read from and put into byte strings.
#include <cstdint>
#include <string>
#include <string_view>

namespace wall {

inline uint32_t ReadLe(std::string_view bytes, std::size_t at, int width) {
  uint32_t value = 0;
  // Goes from the highest byte down: the bytes 34 12 give 0x12, then 0x1234.
  for (int n = width - 1; n >= 0; --n)
    value = (value << 8) | static_cast<uint8_t>(bytes[at + n]);
  return value;
}

inline uint16_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<uint16_t>(ReadLe(bytes, at, 2));
}

inline uint32_t Le32(std::string_view bytes, std::size_t at) {
  return ReadLe(bytes, at, 4);
}

inline void PutLe(std::string& bytes, std::size_t at, uint32_t value, int width) {
  for (int n = 0; n < width; ++n)
    bytes[at + n] = static_cast<char>((value >> (8 * n)) & 0xFF);
}

inline void AppendLe(std::string& bytes, uint32_t value, int width) {
  bytes.append(static_cast<std::size_t>(width), '\0');
  PutLe(bytes, bytes.size() - width, value, width);
}

}  // namespace wall
