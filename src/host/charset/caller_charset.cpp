#include "host/charset/caller_charset.h"

#include <algorithm>

#include "host/charset/cp437.h"

namespace host {

namespace {

constexpr const char* kPositionRequest = "\x1B[6n";
// One character of two UTF-8 bytes, both above 0x9F: a UTF-8 terminal moves one column, a CP437
// or Latin-1 terminal two, and neither takes a byte for a control.
constexpr const char* kProbeCharacter = "\xC3\xA9";
constexpr int kProbeBytes = 2;

}  // namespace

CharsetSettingResult ParseCharsetSetting(const char* value) {
  if (!value) return {CharsetSetting::kCp437, ""};
  const std::string text = value;
  if (text == "cp437") return {CharsetSetting::kCp437, ""};
  if (text == "utf8") return {CharsetSetting::kUtf8, ""};
  if (text == "auto") return {CharsetSetting::kAuto, ""};
  return {std::nullopt, std::string(kCharsetVariable) + "=\"" + text +
                            "\" is not understood; give utf8, cp437 or auto"};
}

CallerCharset::CallerCharset(CharsetSetting setting) : setting_(setting) {}

std::size_t CallerCharset::EncodeGlyph(uint8_t byte, char (&out)[kLongestEncoding]) {
  const std::string glyph = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
  std::copy(glyph.begin(), glyph.end(), out);
  return glyph.size();
}

void CallerCharset::Decode(const std::string& bytes, std::string& keys) {
  std::string withoutAnswers;
  // Once the question is decided, a late answer is still taken out, but only when it comes
  // whole: a lone Escape key must not wait for bytes that never come.
  reports_.Take(bytes, withoutAnswers, asking_);
  if (utf8())
    decoder_.Decode(withoutAnswers, keys);
  else
    keys += withoutAnswers;
}

std::string CallerCharset::Ask() {
  asked_ = true;
  asking_ = true;
  reports_.Expect(2);
  return std::string(kPositionRequest) + kProbeCharacter + kPositionRequest;
}

bool CallerCharset::Answered() const {
  return reports_.received().size() >= 2;
}

std::string CallerCharset::Decide() {
  asking_ = false;
  const auto& answers = reports_.received();
  int moved = kProbeBytes;
  if (Answered() && answers[0].row == answers[1].row)
    moved = std::clamp(answers[1].column - answers[0].column, 0, kProbeBytes);
  if (Answered() && moved == 1) setting_ = CharsetSetting::kUtf8;
  if (setting_ == CharsetSetting::kAuto) setting_ = CharsetSetting::kCp437;
  return std::string(moved, '\b') + std::string(moved, ' ') + std::string(moved, '\b');
}

}  // namespace host
