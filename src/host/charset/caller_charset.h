#pragma once
// The character set of the caller's terminal (SCRIVLET_CHARSET): cp437 passes the door's bytes
// as they are; utf8 sends each byte from 0x80 up as its CP437 glyph in UTF-8 and reads what the
// caller types in UTF-8 as CP437; auto asks the caller's terminal once and then is one of them.
// Bytes below 0x80 always pass unchanged, so colour and cursor sequences stay intact.
#include <cstddef>
#include <optional>
#include <string>

#include "host/charset/cursor_reports.h"
#include "host/charset/utf8_decoder.h"

namespace host {

enum class CharsetSetting { kCp437, kUtf8, kAuto };

inline constexpr const char* kCharsetVariable = "SCRIVLET_CHARSET";

struct CharsetSettingResult {
  std::optional<CharsetSetting> setting;
  std::string error;  // names the variable
};
// value nullptr: the variable is unset, which means cp437.
CharsetSettingResult ParseCharsetSetting(const char* value);

class CallerCharset {
 public:
  static constexpr int kAnswerTimeoutMs = 1000;
  static constexpr std::size_t kLongestEncoding = 3;

  explicit CallerCharset(CharsetSetting setting);

  // auto until the terminal has answered.
  CharsetSetting setting() const { return setting_; }
  bool utf8() const { return setting_ == CharsetSetting::kUtf8; }
  // The bytes for one byte of the door; returns how many were put in out. Inline: it is called
  // for every byte sent.
  std::size_t Encode(uint8_t byte, char (&out)[kLongestEncoding]) const {
    if (PassesAsIs(byte)) {
      out[0] = static_cast<char>(byte);
      return 1;
    }
    return EncodeGlyph(byte, out);
  }
  // The byte is its own encoding.
  bool PassesAsIs(uint8_t byte) const { return !utf8() || byte < 0x80; }
  // What the caller sent, as keys for the door.
  void Decode(const std::string& bytes, std::string& keys);

  // auto: the question is asked once. Its bytes go to the caller as they are.
  bool WantsToAsk() const { return setting_ == CharsetSetting::kAuto && !asked_; }
  std::string Ask();
  bool Answered() const;
  // Picks the set by the answers (cp437 without both) and gives the bytes that erase what the
  // question showed.
  std::string Decide();

 private:
  static std::size_t EncodeGlyph(uint8_t byte, char (&out)[kLongestEncoding]);
  CharsetSetting setting_;
  Utf8Decoder decoder_;
  CursorReports reports_;
  bool asked_ = false;
  bool asking_ = false;
};

}  // namespace host
