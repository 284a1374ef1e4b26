// Any message body: the post it makes fits the post file's room and holds no control byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wall/oneliner.h"

namespace {

bool Fits(const std::string& text) {
  if (text.size() > 79) return false;
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto oneliner = wall::ReadOnelinerBody(body);
  if (!oneliner) return 0;
  const Post post = wall::OnelinerPost(*oneliner);
  if (!Fits(post.name) || !Fits(post.firstLine) || !Fits(post.secondLine)) __builtin_trap();
  return 0;
}
