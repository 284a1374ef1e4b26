// Any bytes of any length from an RLogin sender: the handshake reader and the window-block
// filter never crash and give the same result however the reads cut the stream; the filter
// never gives more than it got and takes out a window block before the keys; a handshake
// that completes is judged without a control byte reaching the caller's name.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/line/rlogin_handshake.h"
#include "host/line/rlogin_logon.h"
#include "host/line/rlogin_window_filter.h"

namespace {

using namespace std::string_literals;

struct Read {
  host::RloginHandshakeReader::Progress progress;
  std::string fields;
  std::string rest;
};

Read ReadHandshake(const std::string& stream, std::size_t piece) {
  host::RloginHandshakeReader reader;
  Read read{host::RloginHandshakeReader::Progress::kIncomplete, "", ""};
  for (std::size_t from = 0; from < stream.size(); from += piece)
    read.progress =
        reader.Take(stream.data() + from, std::min(piece, stream.size() - from), read.rest);
  const host::RloginHandshake& handshake = reader.handshake();
  read.fields = handshake.clientUser + '\0' + handshake.serverUser + '\0' + handshake.terminal;
  return read;
}

std::string Filter(const std::string& stream, std::size_t piece) {
  host::RloginWindowFilter filter;
  std::string out;
  for (std::size_t from = 0; from < stream.size(); from += piece)
    filter.Filter(stream.data() + from, std::min(piece, stream.size() - from), out);
  return out;
}

void CheckTheName(const host::RloginHandshake& handshake) {
  host::RloginSettings settings;
  const host::RloginVerdict verdict = host::JudgeRloginHandshake(handshake, settings);
  if (!verdict.logon) return;
  for (const char byte : verdict.logon->userName + verdict.logon->userLocation)
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F)
      throw std::logic_error("a control byte in the caller's name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 2000);
  const std::string stream = input.ConsumeRemainingBytesAsString();

  const Read whole = ReadHandshake(stream, stream.size() + 1);
  const Read pieces = ReadHandshake(stream, piece);
  if (whole.progress != pieces.progress || whole.fields != pieces.fields ||
      whole.rest != pieces.rest)
    throw std::logic_error("the reads' cuts changed the handshake");
  if (whole.progress == host::RloginHandshakeReader::Progress::kComplete) {
    host::RloginHandshakeReader reader;
    std::string rest;
    reader.Take(stream.data(), stream.size(), rest);
    CheckTheName(reader.handshake());
  }

  const std::string filtered = Filter(stream, stream.size() + 1);
  if (filtered != Filter(stream, piece)) throw std::logic_error("the reads' cuts changed the keys");
  if (filtered.size() > stream.size()) throw std::logic_error("more keys than bytes");
  const std::string block = "\xFF\xFFss\x00\x18\x00\x50\x00\x00\x00\x00"s;
  if (Filter(block + stream, piece) != filtered)
    throw std::logic_error("a window block before the keys changed them");
  return 0;
}
