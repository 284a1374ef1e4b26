// Any byte stream the door writes, a caller's chat text among it, adapted for an xterm-class
// terminal: no crash, no form feed or tab reaches the terminal (each is sent as what the PC makes
// of it), and no byte grows into more than an escape's end, a tab's blanks and the wrap after
// them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/charset/xterm_stream.h"

namespace {

constexpr std::size_t kLongestSetup = 8;
constexpr std::size_t kMostPerByte = 1 + 8 + 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::XtermStream stream;
  std::string out;
  for (std::size_t at = 0; at < size; ++at) {
    const std::size_t before = out.size();
    stream.Adapt(data[at], out);
    if (out.size() - before > kMostPerByte + (at == 0 ? kLongestSetup : 0)) std::abort();
  }
  if (out.find_first_of("\x0C\t") != std::string::npos) std::abort();
  out += stream.End();
  return 0;
}
