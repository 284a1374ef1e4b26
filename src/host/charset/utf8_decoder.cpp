#include "host/charset/utf8_decoder.h"

#include "host/charset/cp437.h"

namespace host {

namespace {

constexpr char32_t kLastCode = 0x10FFFF;

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

void Utf8Decoder::Decode(const std::string& bytes, std::string& cp437) {
  for (unsigned char byte : bytes)
    Take(byte, cp437);
}

void Utf8Decoder::Take(uint8_t byte, std::string& cp437) {
  if (remaining_ == 0 || !IsContinuation(byte)) {
    // A sequence cut short is dropped; the byte that cut it starts afresh.
    remaining_ = 0;
    return Start(byte, cp437);
  }
  code_ = (code_ << 6) | (byte & 0x3F);
  if (--remaining_ > 0) return;
  if (code_ < least_ || code_ > kLastCode) return;
  // 0 is "no glyph"; the glyphs of control bytes (a smiling face for 1) are not looked up, so
  // a character typed never arrives as a control byte.
  if (const uint8_t glyph = UnicodeToCp437(code_); glyph != 0)
    cp437.push_back(static_cast<char>(glyph));
}

void Utf8Decoder::Start(uint8_t byte, std::string& cp437) {
  if (byte < 0x80) {
    cp437.push_back(static_cast<char>(byte));
  } else if ((byte & 0xE0) == 0xC0) {
    code_ = byte & 0x1F;
    remaining_ = 1;
    least_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    code_ = byte & 0x0F;
    remaining_ = 2;
    least_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    code_ = byte & 0x07;
    remaining_ = 3;
    least_ = 0x10000;
  }
  // A stray continuation byte or an invalid lead byte is dropped.
}

}  // namespace host
