#include "host/line/rlogin_window_filter.h"

#include <string_view>

namespace host {

namespace {

constexpr std::string_view kMagic("\xFF\xFF\x73\x73", 4);

// Whether held may still grow into a block (or is one).
bool MayBeBlock(const std::string& held) {
  const std::size_t compared = std::min(held.size(), kMagic.size());
  return std::string_view(held).substr(0, compared) == kMagic.substr(0, compared);
}

}  // namespace

void RloginWindowFilter::Filter(const char* bytes, std::size_t size, std::string& out) {
  for (std::size_t at = 0; at < size; ++at) {
    held_.push_back(bytes[at]);
    // A byte that cannot continue a block lets the held bytes go, up to where one may begin.
    while (!held_.empty() && !MayBeBlock(held_)) {
      out.push_back(held_.front());
      held_.erase(0, 1);
    }
    if (held_.size() == kBlockSize) held_.clear();
  }
}

}  // namespace host
