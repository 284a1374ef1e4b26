#pragma once
// Takes telnet subnegotiations (IAC SB ... IAC SE) out of what the caller sends, whatever their
// length, before libtelnet sees them: its buffer for them is bounded, and when it overflows it
// hands the rest over as data. We take part in no option that has a subnegotiation. Each command
// it sees goes to the trace.
#include <cstddef>
#include <string>

namespace host {

class SubnegotiationFilter {
 public:
  // Appends to kept the bytes outside subnegotiations; the state carries over between reads.
  void Filter(const char* bytes, std::size_t size, std::string& kept);

 private:
  enum class State { kData, kCommand, kOption, kSubnegotiationOption, kInside, kInsideCommand };

  State state_ = State::kData;
  unsigned char command_ = 0;  // the one whose option comes next
};

}  // namespace host
