#pragma once
// An RLogin client's window-size block, FF FF 73 73 and four 16-bit words, is never the caller's
// input: some clients send it unasked, in either byte order, anywhere in the stream. The filter
// takes such blocks out, across reads; every other byte passes, a lone 0xFF too.
#include <cstddef>
#include <string>

namespace host {

class RloginWindowFilter {
 public:
  static constexpr std::size_t kBlockSize = 12;

  void Filter(const char* bytes, std::size_t size, std::string& out);

 private:
  // Bytes that may begin a block, held until the block shows or fails to.
  std::string held_;
};

}  // namespace host
