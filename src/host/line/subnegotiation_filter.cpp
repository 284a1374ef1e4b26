#include "host/line/subnegotiation_filter.h"

#include <libtelnet.h>

#include "host/line/telnet_names.h"
#include "host/system/trace.h"

namespace host {

namespace {

constexpr unsigned char kIac = TELNET_IAC;

}  // namespace

void SubnegotiationFilter::Filter(const char* bytes, std::size_t size, std::string& kept) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::kData:
        if (byte == kIac)
          state_ = State::kCommand;  // kept once the command shows it is no SB
        else
          kept.push_back(bytes[i]);
        break;
      case State::kCommand:
        if (byte == TELNET_SB) {
          state_ = State::kSubnegotiationOption;
          break;
        }
        kept.push_back(static_cast<char>(kIac));
        kept.push_back(bytes[i]);
        // The option byte after WILL, WONT, DO or DONT may be 250 without being an SB.
        state_ = Negotiates(byte) ? State::kOption : State::kData;
        command_ = byte;
        if (state_ == State::kData && byte != kIac && tracing)
          Trace("telnet received ", TelnetCommandName(byte));
        break;
      case State::kOption:
        kept.push_back(bytes[i]);
        state_ = State::kData;
        if (tracing) Trace("telnet received ", TelnetCommandName(command_, byte));
        break;
      case State::kSubnegotiationOption:
        state_ = State::kInside;  // any byte, 255 too, names the option
        if (tracing) Trace("telnet received ", TelnetCommandName(TELNET_SB, byte));
        break;
      case State::kInside:
        if (byte == kIac) state_ = State::kInsideCommand;
        break;
      case State::kInsideCommand:
        // Only IAC SE ends it; IAC IAC is a data byte of the subnegotiation.
        state_ = byte == TELNET_SE ? State::kData : State::kInside;
        break;
    }
  }
}

}  // namespace host
