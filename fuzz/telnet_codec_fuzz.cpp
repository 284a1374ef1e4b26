// Any bytes of any length from a telnet caller: the codec never crashes, gives the same data
// and the same answers however the reads cut the stream, and never more data than it got; the
// same bytes sent inside a subnegotiation give no data at all.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/line/telnet_codec.h"

namespace {

using namespace std::string_literals;

struct Decoded {
  std::string data;
  std::string answers;
};

// The stream read in pieces of the given size (all at once for 0).
Decoded Decode(const std::string& stream, std::size_t piece) {
  Decoded decoded;
  auto append = [&decoded](const char* bytes, std::size_t size) {
    decoded.answers.append(bytes, size);
  };
  host::TelnetCodec codec(append, append);
  if (piece == 0) piece = stream.size() + 1;
  for (std::size_t from = 0; from < stream.size(); from += piece)
    codec.Decode(stream.data() + from, std::min(piece, stream.size() - from), decoded.data);
  return decoded;
}

// The bytes as the content of one subnegotiation, with IAC doubled as inside one it must be.
std::string AsSubnegotiation(const std::string& bytes, char option) {
  std::string wrapped = "\xFF\xFA"s + option;
  for (char byte : bytes) {
    wrapped.push_back(byte);
    if (byte == '\xFF') wrapped.push_back(byte);
  }
  return wrapped + "\xFF\xF0";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 5000);
  const char option = input.ConsumeIntegral<char>();
  const std::string stream = input.ConsumeRemainingBytesAsString();
  const Decoded whole = Decode(stream, 0);
  const Decoded pieces = Decode(stream, piece);
  if (whole.data != pieces.data || whole.answers != pieces.answers)
    throw std::logic_error("the reads' cuts changed what was decoded");
  if (whole.data.size() > stream.size()) throw std::logic_error("more data than bytes");
  if (!Decode(AsSubnegotiation(stream, option), piece).data.empty())
    throw std::logic_error("a subnegotiation gave data");
  return 0;
}
