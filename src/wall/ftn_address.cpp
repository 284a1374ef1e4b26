#include "wall/ftn_address.h"

#include <charconv>

namespace wall {

namespace {

// Reads a number up to the end of text or to `end`; the rest after `end` is left in text.
std::optional<uint16_t> TakeNumber(std::string_view& text, char end) {
  const std::size_t stop = end == '\0' ? text.size() : text.find(end);
  if (stop == std::string_view::npos || stop == 0) return std::nullopt;
  unsigned value = 0;
  const std::string_view digits = text.substr(0, stop);
  const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || last != digits.data() + digits.size() || value > 0xFFFF)
    return std::nullopt;
  text.remove_prefix(end == '\0' ? stop : stop + 1);
  return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  FtnAddress address;
  const auto zone = TakeNumber(text, ':');
  const auto net = zone ? TakeNumber(text, '/') : std::nullopt;
  if (!net) return std::nullopt;
  const bool hasPoint = text.find('.') != std::string_view::npos;
  const auto node = TakeNumber(text, hasPoint ? '.' : '\0');
  const auto point = hasPoint && node ? TakeNumber(text, '\0') : std::optional<uint16_t>(0);
  if (!node || !point || !text.empty()) return std::nullopt;
  address = {*zone, *net, *node, *point};
  return address;
}

std::string FormatFtnAddress(const FtnAddress& address) {
  // Appended part by part: a literal before a temporary string draws GCC 12's false -Wrestrict
  // at -O3.
  std::string text = std::to_string(address.zone);
  text += ':';
  text += std::to_string(address.net);
  text += '/';
  text += std::to_string(address.node);
  if (address.point != 0) {
    text += '.';
    text += std::to_string(address.point);
  }
  return text;
}

}  // namespace wall
