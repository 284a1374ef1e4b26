#pragma once
// The handshake that opens an RLogin connection: NUL, client-user, NUL, server-user, NUL, the
// terminal field, NUL. Senders write it in one piece or field by field; what follows its last
// NUL is the caller's first keys.
#include <cstddef>
#include <string>

namespace host {

struct RloginHandshake {
  std::string clientUser;
  std::string serverUser;
  std::string terminal;  // "type/speed", either part possibly missing
};

class RloginHandshakeReader {
 public:
  static constexpr std::size_t kLongest = 1024;

  enum class Progress { kIncomplete, kComplete, kMalformed };

  // Takes the next bytes read; once complete, what came after the handshake goes to rest.
  Progress Take(const char* bytes, std::size_t size, std::string& rest);
  const RloginHandshake& handshake() const { return handshake_; }

 private:
  std::string* Field();

  RloginHandshake handshake_;
  int nulsSeen_ = 0;
  std::size_t taken_ = 0;
  Progress progress_ = Progress::kIncomplete;
};

}  // namespace host
