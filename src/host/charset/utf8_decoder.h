#pragma once
// What a UTF-8 caller types, as the PC's CP437 bytes: ASCII passes, a character with a CP437
// glyph becomes its byte, anything else (characters without one, broken sequences) is dropped.
// A character may arrive split over several reads.
#include <cstdint>
#include <string>

namespace host {

class Utf8Decoder {
 public:
  void Decode(const std::string& bytes, std::string& cp437);

 private:
  void Take(uint8_t byte, std::string& cp437);
  void Start(uint8_t byte, std::string& cp437);

  char32_t code_ = 0;
  int remaining_ = 0;   // continuation bytes still to come
  char32_t least_ = 0;  // the smallest code of this length: shorter forms are overlong
};

}  // namespace host
