/*
 * Reads the handshake byte by byte, the count of NULs choosing the field to fill, so it may arrive
 * split at any point.
 */
#include "host/line/rlogin_handshake.h"

namespace host {

std::string* RloginHandshakeReader::Field() {
  switch (nulsSeen_) {
    case 1:
      return &handshake_.clientUser;
    case 2:
      return &handshake_.serverUser;
    default:
      return &handshake_.terminal;
  }
}

RloginHandshakeReader::Progress RloginHandshakeReader::Take(const char* bytes, std::size_t size,
                                                            std::string& rest) {
  constexpr int kNuls = 4;
  std::size_t at = 0;
  for (; at < size && progress_ == Progress::kIncomplete; ++at) {
    const char byte = bytes[at];
    // taken_ counts NULs too and lasts across reads: byte 1025 is malformed, as is a first byte
    // other than NUL.
    if (++taken_ > kLongest || (nulsSeen_ == 0 && byte != '\0')) {
      progress_ = Progress::kMalformed;
    } else if (byte == '\0') {
      if (++nulsSeen_ == kNuls) progress_ = Progress::kComplete;
    } else {
      Field()->push_back(byte);
    }
  }
  // Called again after completion, the loop takes nothing and the whole read goes to rest.
  if (progress_ == Progress::kComplete) rest.append(bytes + at, size - at);
  return progress_;
}

}  // namespace host
